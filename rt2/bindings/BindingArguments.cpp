// Argument reads that leave the header: texts go through the engine's own
// string conversion.
#include "rt2/bindings/BindingArguments.h"

#include "rt2/bindings/BindingProperties.h"

namespace vorel {

std::string Arguments::string(size_t index) const
{
    return jsValueToStdString(m_context, value(index));
}

} // namespace vorel
