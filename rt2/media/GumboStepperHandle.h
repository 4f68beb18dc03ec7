// GumboStepperHandle: sole ownership of the HTML parser's stepper (its tree,
// its tokenizer and tree-builder states).
#pragma once

#include <gumbo/gumbo_steps.h>

#include <memory>

namespace vorel {

struct DestroyGumboStepper {
    void operator()(GumboStepper* stepper) const { gumbo_stepper_destroy(stepper); }
};
using GumboStepperHandle = std::unique_ptr<GumboStepper, DestroyGumboStepper>;

} // namespace vorel
