/*
 * Holds the unpacked script bundle behind the BuiltinScriptSource interface; inflate() has to
 * succeed before script() can return real text.
 */
#include "rt2/core/BuiltinScriptSource.h"

#include "rt2/base/MainThread.h"

namespace vorel {

namespace {

class BundledScriptSource final : public BuiltinScriptSource {
public:
    bool inflate() override
    {
        m_bundle = BuiltinScriptBundle::inflate();
        return m_bundle.has_value();
    }
    BuiltinScript script(BuiltinScriptId id) const override
    {
        // Before inflate() has succeeded there is no bundle, so the caller gets an empty script.
        return m_bundle ? m_bundle->script(id) : BuiltinScript { "", {} };
    }

private:
    std::optional<BuiltinScriptBundle> m_bundle;
};

} // namespace

std::unique_ptr<BuiltinScriptSource> BuiltinScriptSource::createBundled()
{
    VOREL_ASSERT_MAIN_THREAD();
    return std::make_unique<BundledScriptSource>();
}

} // namespace vorel
