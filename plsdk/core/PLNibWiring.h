// PLNibWiring: the owner of an SDK view's layout file when the file makes the
// view itself: it collects the outlets the view names, and hands the file's
// buttons actions that reach the view once bind() names the handler. A view
// from such a file shares the life of the layout that holds its views.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILayout.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace vorel {

class PLNibWiring final : public UILayoutOwner {
public:
    using Handler = std::function<void(const std::string& action, UIButton& button)>;

    PLNibWiring(std::set<std::string> outlets, std::set<std::string> actions);

    bool hasOutlet(const std::string& name) const override { return m_outletNames.count(name) > 0; }
    void setOutlet(const std::string& name, UIView& view) override { m_outlets[name] = &view; }
    std::function<void(UIButton&)> action(const std::string& name) override;
    bool hasConstraintOutlet(const std::string& name) const override { return m_outletNames.count(name) > 0; }
    void setConstraintOutlet(const std::string& name, UILayoutConstraint& constraint) override
    {
        m_constraints[name] = &constraint;
    }

    // The outlet `name` as a `T`; null when the file did not fill it or it is another class.
    template <typename T> T* outlet(const std::string& name) const
    {
        auto found = m_outlets.find(name);
        return found == m_outlets.end() ? nullptr : dynamic_cast<T*>(found->second);
    }
    UILayoutConstraint* constraint(const std::string& name) const
    {
        auto found = m_constraints.find(name);
        return found == m_constraints.end() ? nullptr : found->second;
    }
    // The actions' handler from now on (the actions outlive the wiring).
    void bind(Handler handler) { *m_handler = std::move(handler); }

    // Loads "<className>.json" of the SDK bundle wired to `wiring`; its last
    // view as a `View`, kept with the layout; null (logged, with `error`)
    // when the file does not load or its last view is another class.
    template <typename View>
    static std::shared_ptr<View> load(const std::string& className, PLNibWiring& wiring, std::string& error)
    {
        std::shared_ptr<UILayout> layout = loadLayout(className, wiring, error);
        if (!layout)
            return nullptr;
        auto* view = dynamic_cast<View*>(layout->lastTopLevelView());
        if (!view) {
            lastViewError(className, error);
            return nullptr;
        }
        return std::shared_ptr<View>(layout, view);
    }

    // Logs and keeps `message` in `error`; for a file that lacks an outlet.
    static void fail(const std::string& message, std::string& error);

private:
    static std::shared_ptr<UILayout> loadLayout(const std::string& className, PLNibWiring& wiring, std::string& error);
    static void lastViewError(const std::string& className, std::string& error);

    std::set<std::string> m_outletNames;
    std::set<std::string> m_actionNames;
    std::map<std::string, UIView*> m_outlets;
    std::map<std::string, UILayoutConstraint*> m_constraints;
    std::shared_ptr<Handler> m_handler { std::make_shared<Handler>() };
};

} // namespace vorel
