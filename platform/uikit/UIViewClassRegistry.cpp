/*
 * Keeps one shared table from class name to factory, filled with the kit's own views when shared()
 * first runs, so that a view can be made from a name known only at run time.
 */
#include "platform/uikit/UIViewClassRegistry.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "rt2/base/MainThread.h"

namespace vorel {

UIViewClassRegistry::UIViewClassRegistry()
{
    registerClass("UIView", [] { return std::make_unique<UIView>(); });
    registerClass("UILabel", [] { return std::make_unique<UILabel>(); });
    registerClass("UIButton", [] { return std::make_unique<UIButton>(); });
    registerClass("UIImageView", [] { return std::make_unique<UIImageView>(); });
    registerClass("UITextField", [] { return std::make_unique<UITextField>(); });
    registerClass("UIScrollView", [] { return std::make_unique<UIScrollView>(); });
    registerClass("UITableView", [] { return std::make_unique<UITableView>(); });
    registerClass("UITextView", [] { return std::make_unique<UITextView>(); });
}

UIViewClassRegistry& UIViewClassRegistry::shared()
{
    VOREL_ASSERT_MAIN_THREAD();
    static UIViewClassRegistry registry;
    return registry;
}

void UIViewClassRegistry::registerClass(const std::string& name, Factory factory)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Registering a name again replaces its factory, so even one of the kit's own classes can be
    // overridden for the views made from then on.
    m_factories[name] = std::move(factory);
}

std::unique_ptr<UIView> UIViewClassRegistry::make(const std::string& name) const
{
    VOREL_ASSERT_MAIN_THREAD();
    auto found = m_factories.find(name);
    // An unknown name gives null, which callers must expect; a known one gives a view the caller
    // owns and has to keep.
    return found == m_factories.end() ? nullptr : found->second();
}

} // namespace vorel
