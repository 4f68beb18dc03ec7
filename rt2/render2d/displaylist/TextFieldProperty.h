// applyTextFieldProperty: one text-field property of the display-list buffer
// (a property id and its payload words) handed to a text field. The payload
// is script input: strings and text flows that do not end inside it are
// logged and dropped.
#pragma once

#include <cstdint>
#include <span>

namespace vorel {

class TextFieldOperations;

void applyTextFieldProperty(TextFieldOperations& text, int32_t property, std::span<const uint32_t> payload);

} // namespace vorel
