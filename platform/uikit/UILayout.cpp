// Two passes: the first builds every view, sets and checks every value
// through its class's property table, and notes every outlet and action;
// they are checked against the owner's table without touching the owner,
// and only a file that passed whole is wired to the owner in the second. Errors name the file and the
// node's path ("views[0].subviews[2]", with its class and identifier).
#include "platform/uikit/UILayout.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIPageLayout.h"
#include "platform/uikit/UIViewClassRegistry.h"
#include "platform/uikit/UIViewPropertyTables.h"
#include "rt2/base/Json.h"
#include "rt2/base/MainThread.h"

#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace vorel {

// Changes one field of the frame and keeps the others. A distance runs from the sibling's facing
// edge, or from the superview's edge without one: under a sibling at y 10 and 30 high, a top
// constant of 8 gives y 48.
void UILayoutConstraint::apply() const
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!view)
        return;
    CGRect frame = view->frame();
    const UIView* super = view->superview();
    // Without a superview the outer size is zero, so bottom and right then measure from the
    // origin.
    const CGSize outer = super ? super->frame().size() : CGSize {};
    switch (attribute) {
    case Attribute::Top:
        frame.y = sibling ? sibling->frame().y + sibling->frame().height + constant : constant;
        break;
    case Attribute::Left:
        frame.x = sibling ? sibling->frame().x + sibling->frame().width + constant : constant;
        break;
    case Attribute::Bottom:
        // Uses the view's height as it is now, so a height constraint on the same view has to come
        // earlier in the list. In a superview 480 high, a view 50 high with a constant of 20 lands
        // at y 410.
        frame.y = (sibling ? sibling->frame().y : outer.height) - frame.height - constant;
        break;
    case Attribute::Right:
        frame.x = (sibling ? sibling->frame().x : outer.width) - frame.width - constant;
        break;
    case Attribute::Width:
        frame.width = constant;
        break;
    case Attribute::Height:
        frame.height = constant;
        break;
    }
    view->setFrame(frame);
}

// m_views holds parents before their children, so walking it backwards detaches the deepest views
// first. The views themselves are destroyed only after this body, when the members go.
UILayout::~UILayout()
{
    // Children first, so no view outlives the tree it was in half-way.
    for (auto view = m_views.rbegin(); view != m_views.rend(); ++view)
        (*view)->removeFromSuperview();
}

// Runs in the order the file was read: a node's constraints before those of its subviews, each
// list from first to last. A constraint sees the frames that earlier ones have set, but not the
// changes of later ones.
void UILayout::applyConstraints() const
{
    VOREL_ASSERT_MAIN_THREAD();
    for (const auto& constraint : m_constraints)
        constraint->apply();
}

// Builds one layout from one parsed list of views. node() walks the tree, creating views and
// noting connections and gaps; findSiblings() and check() then test those notes, and build() wires
// the owner. Build once per builder, because the result is moved out. After a failure the
// half-built layout dies with the builder.
class UILayoutBuilder {
public:
    UILayoutBuilder(std::string file, std::filesystem::path folder)
        : m_file(std::move(file))
        , m_folder(std::move(folder))
    {
    }

    // `owner` null and `ownedByView`: the last top-level view owns the file's connections.
    Result<std::unique_ptr<UILayout>> build(
        const JsonValue& views, const std::string& where, UILayoutOwner* owner, bool ownedByView);

private:
    // An outlet, action or constraint outlet the file names, checked against
    // the owner's table once the owner is known.
    struct Connection {
        enum class Kind { Outlet, Action, Constraint };
        Kind kind;
        std::string name;
        // Borrowed from m_layout, which owns all views and constraints of the file. `constraint`
        // is null unless the kind is Constraint.
        UIView* view;
        UILayoutConstraint* constraint;
        std::string where;
    };
    // A constraint whose "to" names another view. It is noted rather than resolved at once,
    // because that view may come later in the file.
    struct Gap {
        UILayoutConstraint* constraint;
        std::string sibling;
        std::string where;
    };

    Status fail(const std::string& where, const std::string& what) const
    {
        return Status::invalidArgument(m_file + ": " + where + ": " + what);
    }
    Result<UIView*> node(const JsonValue& value, const std::string& path, UIView* parent);
    Status apply(const JsonValue& value, UIView& view, const std::string& where);
    Status constraints(const JsonValue& list, UIView& view, const std::string& where);
    Status check(const UILayoutConnectionTable* table, bool everyOutlet) const;
    Status findSiblings();

    std::string m_file;
    std::filesystem::path m_folder;
    std::unique_ptr<UILayout> m_layout { new UILayout() };
    std::vector<Connection> m_connections;
    std::vector<Gap> m_gaps;
};

namespace {

// Keys of a node that are not its view's properties.
bool isNodeKey(const std::string& key)
{
    // "id" is not listed, because it is also a property in the base view's table and is set from
    // there; node() reads it only for its error messages.
    return key == "class" || key == "outlet" || key == "action" || key == "constraints" || key == "subviews";
}

// Gives nothing both for a missing member and for one that is not a text, so callers that must
// reject a wrong type check it themselves first.
std::optional<std::string> textMember(const JsonValue& value, const char* key)
{
    auto member = value.FindMember(key);
    if (member == value.MemberEnd() || !member->value.IsString())
        return std::nullopt;
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

} // namespace

Status UILayoutBuilder::apply(const JsonValue& value, UIView& view, const std::string& where)
{
    const UIViewPropertyTable& table = UIViewPropertyTables::shared().tableFor(view);
    // All keys are checked before the first property is set, so a misspelt key is reported instead
    // of being silently ignored.
    for (const auto& member : value.GetObject()) {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (!isNodeKey(key) && !table.find(key))
            return fail(where, "\"" + key + "\" is no property of a " + table.className());
    }
    // Goes by the table's rows and not by the file's members. The order of setting is therefore
    // the table's, and a row can supply a default for a key the file leaves out.
    for (const UIViewProperty* property : table.rows()) {
        auto decoded = property->decode(value, m_folder);
        if (!decoded)
            return fail(where, decoded.status().message());
        // An empty result of a successful decode means there is nothing to set, and the view keeps
        // its current value.
        if (*decoded)
            property->set(view, **decoded);
    }
    return {};
}

Status UILayoutBuilder::constraints(const JsonValue& list, UIView& view, const std::string& where)
{
    if (!list.IsArray())
        return fail(where, "\"constraints\" is not a list");
    static const std::map<std::string, UILayoutConstraint::Attribute> attributes {
        { "top", UILayoutConstraint::Attribute::Top }, { "left", UILayoutConstraint::Attribute::Left },
        { "bottom", UILayoutConstraint::Attribute::Bottom }, { "right", UILayoutConstraint::Attribute::Right },
        { "width", UILayoutConstraint::Attribute::Width }, { "height", UILayoutConstraint::Attribute::Height }
    };
    rapidjson::SizeType index = 0;
    for (const JsonValue& entry : list.GetArray()) {
        const std::string at = where + " constraints[" + std::to_string(index++) + "]";
        if (!entry.IsObject())
            return fail(at, "a constraint is not an object");
        // Checked here because textMember() would treat a number or an object as missing, and the
        // mistake would go unnoticed for "outlet" and "to".
        for (const char* key : { "attribute", "outlet", "to" }) {
            auto member = entry.FindMember(key);
            if (member != entry.MemberEnd() && !member->value.IsString())
                return fail(at, std::string("\"") + key + "\" is not a text");
        }
        auto constraint = std::make_unique<UILayoutConstraint>();
        if (auto constant = entry.FindMember("constant"); constant != entry.MemberEnd()) {
            if (!constant->value.IsNumber() || !std::isfinite(constant->value.GetDouble()))
                return fail(at, "\"constant\" is not a number");
            constraint->constant = float(constant->value.GetDouble());
        }
        // A missing attribute becomes an empty text, which is not in the map and so ends in the
        // same error as an unknown word.
        const std::string attribute = textMember(entry, "attribute").value_or("");
        auto found = attributes.find(attribute);
        if (found == attributes.end())
            return fail(at, "\"attribute\" \"" + attribute + "\" is not top, left, bottom, right, width or height");
        // `view` borrows from m_layout; superview and sibling are not looked at until the whole
        // tree is built.
        constraint->view = &view;
        constraint->attribute = found->second;
        if (auto outlet = textMember(entry, "outlet"); outlet && !outlet->empty())
            m_connections.push_back({ Connection::Kind::Constraint, *outlet, &view, constraint.get(), at });
        if (auto sibling = textMember(entry, "to"); sibling && !sibling->empty())
            m_gaps.push_back({ constraint.get(), *sibling, at });
        // Moved only after the notes above took its address. Moving the unique_ptr leaves the
        // constraint where it is, so those pointers stay valid.
        m_layout->m_constraints.push_back(std::move(constraint));
    }
    return {};
}

// Builds one node and, by calling itself, everything below it. `parent` is null for a top-level
// view. An error from a child is passed up unchanged, since it already names the child's full
// path.
Result<UIView*> UILayoutBuilder::node(const JsonValue& value, const std::string& path, UIView* parent)
{
    if (!value.IsObject())
        return fail(path, "a node is not an object");
    const std::string identifier = textMember(value, "id").value_or("");
    const std::string named = path + (identifier.empty() ? "" : " (\"" + identifier + "\")");
    auto classMember = value.FindMember("class");
    if (classMember != value.MemberEnd() && !classMember->value.IsString())
        return fail(named, "\"class\" is not a text");
    const std::string className = textMember(value, "class").value_or("");
    if (className.empty())
        return fail(named, "no \"class\"");
    std::unique_ptr<UIView> made = UIViewClassRegistry::shared().make(className);
    if (!made)
        return fail(named, "unknown class \"" + className + "\"");
    UIView* view = made.get();
    // Handed to the layout before anything else can fail, so that a view rejected further down is
    // still detached and destroyed by ~UILayout().
    m_layout->m_views.push_back(std::move(made));
    if (parent)
        parent->addSubview(view);
    const std::string where = named + " " + className;
    if (Status applied = apply(value, *view, where); !applied)
        return applied;

    for (const char* key : { "outlet", "action" }) {
        auto member = value.FindMember(key);
        if (member == value.MemberEnd())
            continue;
        if (!member->value.IsString())
            return fail(where, std::string("\"") + key + "\" is not a text");
        const std::string name(member->value.GetString(), member->value.GetStringLength());
        // An empty name counts as no connection, the same as leaving the key out.
        if (name.empty())
            continue;
        const bool isAction = std::string_view(key) == "action";
        // This check is what allows build() to use a static_cast to UIButton when it wires the
        // action.
        if (isAction && !dynamic_cast<UIButton*>(view))
            return fail(where, "an action on a view that is no button");
        m_connections.push_back(
            { isAction ? Connection::Kind::Action : Connection::Kind::Outlet, name, view, nullptr, where });
    }
    if (auto list = value.FindMember("constraints"); list != value.MemberEnd()) {
        if (Status made = constraints(list->value, *view, where); !made)
            return made;
    }
    if (auto subviews = value.FindMember("subviews"); subviews != value.MemberEnd()) {
        if (!subviews->value.IsArray())
            return fail(where, "\"subviews\" is not a list");
        rapidjson::SizeType index = 0;
        for (const JsonValue& child : subviews->value.GetArray()) {
            auto built = node(child, path + ".subviews[" + std::to_string(index++) + "]", view);
            if (!built)
                return built.status();
        }
    }
    return view;
}

// Only reads, so the owner is untouched if it fails. Without a table any connection at all is an
// error, while a file without connections passes.
Status UILayoutBuilder::check(const UILayoutConnectionTable* table, bool everyOutlet) const
{
    std::set<std::string> filled;
    for (const Connection& connection : m_connections) {
        switch (connection.kind) {
        case Connection::Kind::Outlet:
            if (!table || !table->hasOutlet(connection.name))
                return fail(connection.where, "the owner has no outlet \"" + connection.name + "\"");
            if (!table->outletTakes(connection.name, *connection.view))
                return fail(connection.where, "the owner's outlet \"" + connection.name + "\" takes another class");
            // Outlets and constraint outlets go into one set, which is compared with the names the
            // owner declares. Actions are not entered, so a missing action is no error.
            filled.insert(connection.name);
            break;
        case Connection::Kind::Action:
            if (!table || !table->hasAction(connection.name))
                return fail(connection.where, "the owner has no action \"" + connection.name + "\"");
            break;
        case Connection::Kind::Constraint:
            if (!table || !table->hasConstraintOutlet(connection.name))
                return fail(connection.where, "the owner has no constraint outlet \"" + connection.name + "\"");
            filled.insert(connection.name);
            break;
        }
    }
    // Asked for only when a view owns its own file; an owner passed in by the caller may have
    // outlets that the file leaves unfilled.
    if (everyOutlet && table) {
        for (const std::string& name : table->outletNames()) {
            if (!filled.count(name))
                return fail("views", "no view fills the owner's outlet \"" + name + "\"");
        }
    }
    return {};
}

Status UILayoutBuilder::findSiblings()
{
    // A gap names a sibling by its identifier; it must be found before anything is wired.
    for (const Gap& gap : m_gaps) {
        // A view without a superview has no siblings, so "to" on it is reported as an error.
        UIView* super = gap.constraint->view->superview();
        UIView* sibling = super ? super->findViewByIdentifier(gap.sibling) : nullptr;
        // A view must not be placed relative to itself, so finding the constrained view under that
        // name fails as well.
        if (!sibling || sibling == gap.constraint->view)
            return fail(gap.where, "no sibling \"" + gap.sibling + "\"");
        gap.constraint->sibling = sibling;
    }
    return {};
}

Result<std::unique_ptr<UILayout>> UILayoutBuilder::build(
    const JsonValue& views, const std::string& where, UILayoutOwner* owner, bool ownedByView)
{
    if (!views.IsArray())
        return fail(where, "\"views\" is not a list");
    rapidjson::SizeType index = 0;
    for (const JsonValue& value : views.GetArray()) {
        auto view = node(value, where + "[" + std::to_string(index++) + "]", nullptr);
        if (!view)
            return view.status();
        // A screen drawn for a phone is laid out for any window.
        if (UIPageLayout::isDrawnForPhone(**view))
            UIPageLayout::followPhoneDesign(**view);
        m_layout->m_topLevel.push_back(*view);
    }
    // Has to wait until all nodes exist, since a gap may point forward to a view that is read
    // later.
    if (Status found = findSiblings(); !found)
        return found;
    if (ownedByView) {
        // The owner is found only now, because it is one of the views just built; its class must
        // also derive from UILayoutOwner.
        owner = dynamic_cast<UILayoutOwner*>(m_layout->lastTopLevelView());
        if (!owner)
            return fail(where, "the last top-level view owns no outlets");
    }
    const UILayoutConnectionTable* table = owner ? &owner->layoutConnections() : nullptr;
    if (Status checked = check(table, ownedByView); !checked)
        return checked;
    // The whole file is sound: wire it.
    for (const Connection& connection : m_connections) {
        // `table` and `owner` are not null here: check() has already refused any connection
        // without a table.
        switch (connection.kind) {
        case Connection::Kind::Outlet:
            table->setOutlet(*owner, connection.name, *connection.view);
            break;
        case Connection::Kind::Action:
            static_cast<UIButton*>(connection.view)->setTouchUpInside(table->action(*owner, connection.name));
            break;
        case Connection::Kind::Constraint:
            table->setConstraintOutlet(*owner, connection.name, *connection.constraint);
            break;
        }
    }
    // Applied after wiring and before awakeFromNib(), so that each view wakes with the owner's
    // outlets set and the file's constraints applied.
    m_layout->applyConstraints();
    // In creation order, so a parent wakes before its subviews.
    for (const auto& view : m_layout->m_views)
        view->awakeFromNib();
    return std::move(m_layout);
}

namespace {

// Reads the file whole and accepts only an object at the top, which lets the callers use
// FindMember() without another check. A file that cannot be opened is notFound; bad content is
// invalidArgument with the parser's reason.
Result<JsonDocument> readLayout(const std::filesystem::path& file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return Status::notFound(file.string() + ": no such layout file");
    std::stringstream content;
    content << stream.rdbuf();
    std::string reason;
    auto document = parseJson(content.str(), JsonNumbers::AsNumbers, &reason);
    if (!document)
        return Status::invalidArgument(file.string() + ": not JSON: " + reason);
    if (!document->IsObject())
        return Status::invalidArgument(file.string() + ": the layout is not an object");
    return std::move(*document);
}

Result<std::unique_ptr<UILayout>> loadNibFile(const std::filesystem::path& file, UILayoutOwner* owner, bool ownedByView)
{
    auto document = readLayout(file);
    if (!document)
        return document.status();
    auto views = document->FindMember("views");
    if (views == document->MemberEnd())
        return Status::invalidArgument(file.string() + ": no \"views\"");
    // The builder reads straight from `document`, which stays alive in this function until build()
    // returns. The file's folder goes along because each property's decode() receives it.
    return UILayoutBuilder(file.string(), file.parent_path()).build(views->value, "views", owner, ownedByView);
}

} // namespace

// `owner` may be null, but then a file that names any outlet or action fails to load.
Result<std::unique_ptr<UILayout>> UILayout::loadNib(const std::filesystem::path& file, UILayoutOwner* owner)
{
    VOREL_ASSERT_MAIN_THREAD();
    return loadNibFile(file, owner, false);
}

// For a file whose last top-level view owns the connections; every outlet that view declares must
// be filled.
Result<std::unique_ptr<UILayout>> UILayout::loadViewNib(const std::filesystem::path& file)
{
    VOREL_ASSERT_MAIN_THREAD();
    return loadNibFile(file, nullptr, true);
}

// Picks one scene, by its key, out of a file that holds several, and builds its views as loadNib()
// does. Paths in errors start with the scene, as in "scenes.main.views[0]" for a scene called
// "main".
Result<std::unique_ptr<UILayout>> UILayout::loadScene(
    const std::filesystem::path& file, const std::string& identifier, UILayoutOwner* owner)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto document = readLayout(file);
    if (!document)
        return document.status();
    auto scenes = document->FindMember("scenes");
    if (scenes == document->MemberEnd() || !scenes->value.IsObject())
        return Status::invalidArgument(file.string() + ": no \"scenes\"");
    auto scene = scenes->value.FindMember(identifier.c_str());
    // An entry that is not an object is reported like an absent scene, as notFound.
    if (scene == scenes->value.MemberEnd() || !scene->value.IsObject())
        return Status::notFound(file.string() + ": no scene \"" + identifier + "\"");
    auto views = scene->value.FindMember("views");
    if (views == scene->value.MemberEnd())
        return Status::invalidArgument(file.string() + ": scenes." + identifier + ": no \"views\"");
    return UILayoutBuilder(file.string(), file.parent_path())
        .build(views->value, "scenes." + identifier + ".views", owner, false);
}

} // namespace vorel
