// Argument reads that leave the header: texts go through the engine's own
// string conversion.
#include "rt2/bindings/BindingArguments.h"

#include "rt2/base/MainThread.h"
#include "rt2/bindings/BindingProperties.h"

namespace vorel {

std::string Arguments::string(size_t index) const
{
    VOREL_ASSERT_MAIN_THREAD();
    return jsValueToStdString(m_context, value(index));
}

} // namespace vorel
