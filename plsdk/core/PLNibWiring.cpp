/*
 * The names given at construction limit which outlets and actions a layout file may connect.
 * Loading comes before bind(), because the view that handles the actions is made by the file
 * itself.
 */
#include "plsdk/core/PLNibWiring.h"

#include "plsdk/core/ViewFromXib.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

namespace vorel {

PLNibWiring::PLNibWiring(std::set<std::string> outlets, std::set<std::string> actions)
    : m_outletNames(std::move(outlets))
    , m_actionNames(std::move(actions))
{
    VOREL_ASSERT_MAIN_THREAD();
}

std::function<void(UIButton&)> PLNibWiring::action(const std::string& name)
{
    if (!m_actionNames.count(name))
        return nullptr;
    // Captures the shared handler slot instead of this, so a later bind() still reaches the
    // button; until then a tap does nothing.
    return [handler = m_handler, name](UIButton& button) {
        if (*handler)
            (*handler)(name, button);
    };
}

std::shared_ptr<UILayout> PLNibWiring::loadLayout(const std::string& className, PLNibWiring& wiring, std::string& error)
{
    return ViewFromXib::load(className, &wiring, error);
}

void PLNibWiring::lastViewError(const std::string& className, std::string& error)
{
    fail(className + ": the layout's last view is no " + className, error);
}

void PLNibWiring::fail(const std::string& message, std::string& error)
{
    VOREL_ASSERT_MAIN_THREAD();
    error = message;
    log(LogLevel::Error, "%s", error.c_str());
}

} // namespace vorel
