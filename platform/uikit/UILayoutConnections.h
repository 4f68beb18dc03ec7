// UILayoutConnections: what a layout file may connect in its owner, declared
// once per owner class as a table of names and members: outlets (a view
// member the file fills), constraint outlets (a constraint member) and
// actions (a member function, or a function of the owner, that a button
// runs). The loader checks a file against the table before it touches the
// owner, so an outlet of the wrong class or a name the owner lacks refuses
// the file. A table may take in the rows of a part the owner holds as a
// member (a part shared by several owners).
//
//   const UILayoutConnectionTable& PLGiftVC::layoutConnections() const
//   {
//       static const UILayoutConnections<PLGiftVC> table {
//           { { "tableView", &PLGiftVC::m_tableView } },
//           { { "goBack", &PLGiftVC::goBack } },
//           { { "tableViewH", &PLGiftVC::m_tableViewH } } };
//       return table;
//   }
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIView.h"

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace vorel {

class UIButton;
struct UILayoutConstraint;
class UILayoutConnectionTable;

// What a layout's outlets and actions bind to.
class UILayoutOwner {
public:
    virtual ~UILayoutOwner() = default;
    // The outlets, constraint outlets and actions the owner's class declares.
    virtual const UILayoutConnectionTable& layoutConnections() const = 0;
};

// The loader's view of an owner class's table.
class UILayoutConnectionTable {
public:
    virtual ~UILayoutConnectionTable() = default;
    virtual bool hasOutlet(const std::string& name) const = 0;
    // Whether the outlet `name` can hold `view` (it is of the outlet's class).
    virtual bool outletTakes(const std::string& name, const UIView& view) const = 0;
    virtual bool hasConstraintOutlet(const std::string& name) const = 0;
    virtual bool hasAction(const std::string& name) const = 0;
    // Every outlet and constraint outlet name, for an owner that must have all of them filled.
    virtual std::vector<std::string> outletNames() const = 0;

    // REQUIRES: `owner` is of the table's class and the name passed the checks above.
    virtual void setOutlet(UILayoutOwner& owner, const std::string& name, UIView& view) const = 0;
    virtual void setConstraintOutlet(
        UILayoutOwner& owner, const std::string& name, UILayoutConstraint& constraint) const = 0;
    // The action for a button; it refers to `owner`, which outlives the button.
    virtual std::function<void(UIButton&)> action(UILayoutOwner& owner, const std::string& name) const = 0;
};

template <typename Owner> class UILayoutConnections final : public UILayoutConnectionTable {
public:
    struct Outlet {
        template <typename View, typename Holder>
        requires std::is_base_of_v<Holder, Owner> Outlet(std::string name, View* Holder::*member)
            : name(std::move(name))
            , takes(&UILayoutConnections::isA<View>)
            , set([member](Owner& owner, UIView& view) { owner.*member = dynamic_cast<View*>(&view); })
        {
        }
        // An outlet kept where `slot` says (in a list, say), for a view of the class `View`.
        template <typename View> static Outlet slot(std::string name, std::function<View*&(Owner&)> slot)
        {
            Outlet outlet { std::move(name),
                [slot](Owner& owner, UIView& view) { slot(owner) = dynamic_cast<View*>(&view); } };
            outlet.takes = &UILayoutConnections::isA<View>;
            return outlet;
        }
        // An outlet the owner keeps in its own way; it takes a view of any class.
        Outlet(std::string name, std::function<void(Owner&, UIView&)> setter)
            : name(std::move(name))
            , takes([](const UIView&) { return true; })
            , set(std::move(setter))
        {
        }

        std::string name;
        std::function<bool(const UIView&)> takes;
        std::function<void(Owner&, UIView&)> set;
    };
    struct Action {
        Action(std::string name, void (Owner::*member)())
            : name(std::move(name))
            , run([member](Owner& owner, UIButton&) { (owner.*member)(); })
        {
        }
        Action(std::string name, void (Owner::*member)(UIButton&))
            : name(std::move(name))
            , run([member](Owner& owner, UIButton& button) { (owner.*member)(button); })
        {
        }
        Action(std::string name, std::function<void(Owner&, UIButton&)> handler)
            : name(std::move(name))
            , run(std::move(handler))
        {
        }

        std::string name;
        std::function<void(Owner&, UIButton&)> run;
    };
    struct Constraint {
        template <typename Holder>
        requires std::is_base_of_v<Holder, Owner> Constraint(std::string name, UILayoutConstraint* Holder::*member)
            : name(std::move(name))
            , set([member](Owner& owner, UILayoutConstraint& constraint) { owner.*member = &constraint; })
        {
        }
        // A constraint outlet kept where `slot` says.
        Constraint(std::string name, std::function<UILayoutConstraint*&(Owner&)> slot)
            : name(std::move(name))
            , set([slot](Owner& owner, UILayoutConstraint& constraint) { slot(owner) = &constraint; })
        {
        }

        std::string name;
        std::function<void(Owner&, UILayoutConstraint&)> set;
    };

    // No outlets or actions.
    UILayoutConnections() = default;
    UILayoutConnections(
        std::vector<Outlet> outlets, std::vector<Action> actions = {}, std::vector<Constraint> constraints = {})
    {
        for (const Outlet& outlet : outlets)
            m_outlets.emplace(outlet.name, outlet);
        for (const Action& action : actions)
            m_actions.emplace(action.name, action);
        for (const Constraint& constraint : constraints)
            m_constraints.emplace(constraint.name, constraint.set);
    }

    // Takes in the rows of `part`'s table, reached through the owner's member `part`.
    template <typename Part> UILayoutConnections& including(const UILayoutConnections<Part>& table, Part Owner::*part)
    {
        for (const auto& [name, outlet] : table.m_outlets) {
            Outlet row { name, [set = outlet.set, part](Owner& owner, UIView& view) { set(owner.*part, view); } };
            row.takes = outlet.takes;
            m_outlets.emplace(name, std::move(row));
        }
        for (const auto& [name, action] : table.m_actions) {
            m_actions.emplace(name, Action { name, [run = action.run, part](Owner& owner, UIButton& button) {
                                                run(owner.*part, button);
                                            } });
        }
        for (const auto& [name, set] : table.m_constraints) {
            m_constraints.emplace(name,
                [set = set, part](Owner& owner, UILayoutConstraint& constraint) { set(owner.*part, constraint); });
        }
        return *this;
    }

    bool hasOutlet(const std::string& name) const override { return m_outlets.count(name) > 0; }
    bool outletTakes(const std::string& name, const UIView& view) const override
    {
        auto found = m_outlets.find(name);
        return found != m_outlets.end() && found->second.takes(view);
    }
    bool hasConstraintOutlet(const std::string& name) const override { return m_constraints.count(name) > 0; }
    bool hasAction(const std::string& name) const override { return m_actions.count(name) > 0; }
    std::vector<std::string> outletNames() const override
    {
        std::vector<std::string> names;
        for (const auto& entry : m_outlets)
            names.push_back(entry.first);
        for (const auto& entry : m_constraints)
            names.push_back(entry.first);
        return names;
    }

    void setOutlet(UILayoutOwner& owner, const std::string& name, UIView& view) const override
    {
        m_outlets.at(name).set(dynamic_cast<Owner&>(owner), view);
    }
    void setConstraintOutlet(
        UILayoutOwner& owner, const std::string& name, UILayoutConstraint& constraint) const override
    {
        m_constraints.at(name)(dynamic_cast<Owner&>(owner), constraint);
    }
    std::function<void(UIButton&)> action(UILayoutOwner& owner, const std::string& name) const override
    {
        return [run = m_actions.at(name).run, &target = dynamic_cast<Owner&>(owner)](
                   UIButton& button) { run(target, button); };
    }

private:
    template <typename Other> friend class UILayoutConnections;

    template <typename View> static bool isA(const UIView& view)
    {
        if constexpr (std::is_base_of_v<View, UIView>)
            return true;
        else
            return dynamic_cast<const View*>(&view) != nullptr;
    }

    std::map<std::string, Outlet> m_outlets;
    std::map<std::string, Action> m_actions;
    std::map<std::string, std::function<void(Owner&, UILayoutConstraint&)>> m_constraints;
};

} // namespace vorel
