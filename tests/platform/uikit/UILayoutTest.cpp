// Layout files through the loader: each property kind decoded from its
// class's table (good and bad values), classes and properties it does not
// know, a class of its own with a table of its own, outlets, constraint
// outlets and actions bound to the owner's table or refused, views that own
// their own file, and errors that name the file and the node.
#include "platform/uikit/UILayout.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIKitPropertyTables.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewClassRegistry.h"
#include "platform/uikit/UIViewPropertyTables.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <stb_image_write.h>

namespace vorel {
namespace {

// Writes short JSON layouts into a temporary folder, loads them with UILayout and checks either
// the views that come out or the status that refuses the file. Most cases are rows of a table: the
// node goes through loadNode, and a check function or an expected part of the message judges the
// result. Two tests add view classes of their own to the shared registries, which outlive the
// fixture, so that happens once per process and before the load. Owner and Dialog stand at the
// receiving end of outlets and actions: one is passed to the loader, the other is itself the view
// loaded.
class UILayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A 2 × 2 white picture named "dot" beside the layout files.
        const std::vector<uint8_t> white(2 * 2 * 4, 255);
        // The last argument is the stride, 2 pixels of 4 bytes to a row. If the picture cannot be
        // written, this fatal failure makes GoogleTest skip the test body, so the image rows do
        // not fail later for want of their file.
        ASSERT_TRUE(stbi_write_png((dir.path() / "dot.png").c_str(), 2, 2, 4, white.data(), 8));
    }
    std::filesystem::path write(const std::string& text)
    {
        // One fixed name for all calls: a later write in the same test goes to the same path, and
        // the error tests can count on "Screen.json" in the message.
        const auto file = dir.path() / "Screen.json";
        test::writeFile(file, text);
        return file;
    }
    // The one view a file of `node` makes, with no owner.
    Result<std::unique_ptr<UILayout>> loadNode(const std::string& node)
    {
        // The node becomes the only entry of the top-level list, which is why the errors expected
        // below locate it as views[0].
        return UILayout::loadNib(write("{ \"views\": [ " + node + " ] }"), nullptr);
    }

    // GoogleTest builds a new fixture for each test, so each has a folder of its own, and a layout
    // written by one test cannot be picked up by another.
    test::TempDir dir;
};

// Each node is valid and sets the properties of one kind. The check reads them back through the
// view's own getters or its layer, so a row proves both that the value was decoded and that it
// reached the right setter.
TEST_F(UILayoutTest, EachPropertyKindIsDecodedFromItsClassTable)
{
    struct {
        const char* kind;
        const char* node;
        // Takes the base class, so one table can hold checks for all classes. Those that need more
        // cast to a reference, which throws if the loader made another class, and GoogleTest
        // reports that as a failure.
        std::function<void(UIView&)> check;
    } rows[] = {
        { "frame", R"({ "class": "UIView", "frame": [1, 2, 30, 40.5] })",
            [](UIView& view) {
                // The outer parentheses are needed: the preprocessor does not treat braces as
                // grouping, so the commas inside would split the value into several macro
                // arguments.
                EXPECT_EQ((CGRect { 1, 2, 30, 40.5f }), view.frame());
            } },
        { "bool", R"({ "class": "UIView", "hidden": true, "clipsToBounds": true })",
            [](UIView& view) {
                EXPECT_TRUE(view.isHidden());
                // "clipsToBounds" has no state of its own to read here; it shows as the layer's
                // mask flag.
                EXPECT_TRUE(view.layer().masksToBounds);
            } },
        { "number", R"({ "class": "UIView", "alpha": 0.5, "tag": 7, "cornerRadius": 3 })",
            [](UIView& view) {
                EXPECT_EQ(0.5f, view.alpha());
                EXPECT_EQ(7, view.tag());
                EXPECT_EQ(3.0f, view.layer().cornerRadius);
            } },
        { "text", R"({ "class": "UILabel", "id": "title", "text": "你好" })",
            [](UIView& view) {
                EXPECT_EQ("title", view.identifier());
                EXPECT_EQ("你好", dynamic_cast<UILabel&>(view).text());
            } },
        { "colour", R"({ "class": "UIView", "backgroundColor": "#FF000080", "borderColor": "#00ff00" })",
            [](UIView& view) {
                // Eight digits are red, green, blue and then alpha: 80 in hex is 128, so alpha is
                // 128 / 255, about 0.5. The border colour leaves alpha out and uses small letters,
                // so both lengths and both cases of digit are covered.
                EXPECT_EQ(UIColor::rgb(255, 0, 0, 128 / 255.0f), view.backgroundColor());
                EXPECT_EQ(UIColor::rgb(0, 255, 0), view.layer().borderColor);
            } },
        { "font", R"({ "class": "UILabel", "fontSize": 20, "bold": true })",
            [](UIView& view) {
                // Two keys end up in one font value, so setting the size must not lose the weight,
                // nor the weight the size.
                const UIFont& font = dynamic_cast<UILabel&>(view).font();
                EXPECT_EQ(20.0f, font.pointSize);
                EXPECT_TRUE(font.bold);
            } },
        { "font of a text view", R"({ "class": "UITextView", "fontSize": 14, "textColor": "#333333" })",
            [](UIView& view) {
                auto& text = dynamic_cast<UITextView&>(view);
                EXPECT_EQ(14.0f, text.font().pointSize);
                // Hex 33 is 51 in each channel.
                EXPECT_EQ(UIColor::rgb(51, 51, 51), text.textColor());
            } },
        { "choice", R"({ "class": "UITextField", "textAlignment": "right", "placeholder": "账号", "secure": true })",
            [](UIView& view) {
                auto& field = dynamic_cast<UITextField&>(view);
                EXPECT_EQ(NSTextAlignment::Right, field.textAlignment());
                EXPECT_EQ("账号", field.placeholder());
                EXPECT_TRUE(field.isSecureTextEntry());
            } },
        { "image", R"({ "class": "UIImageView", "image": "dot", "contentMode": "aspectFit" })",
            [](UIView& view) {
                auto& image = dynamic_cast<UIImageView&>(view);
                // The key names the picture without its extension: "dot" finds the dot.png that
                // SetUp put beside the layout file. A failure here leaves only this check
                // function, not the whole test.
                ASSERT_TRUE(image.image());
                EXPECT_EQ(UIViewContentMode::ScaleAspectFit, image.contentMode());
            } },
        { "button", R"({ "class": "UIButton", "title": "登录", "titleColor": "#FFFFFF", "fontSize": 15,
              "backgroundImage": "dot" })",
            [](UIView& view) {
                auto& button = dynamic_cast<UIButton&>(view);
                EXPECT_EQ("登录", button.title());
                EXPECT_EQ(UIColor::rgb(255, 255, 255), button.titleColor());
                EXPECT_EQ(15.0f, button.titleFont().pointSize);
                EXPECT_TRUE(button.backgroundImageForState(UIControlStateNormal));
            } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        auto layout = loadNode(row.node);
        // Without a layout there is no view to check, so a row that fails to load ends the test
        // and the rows after it do not run.
        ASSERT_TRUE(layout) << layout.status().message();
        row.check(*(*layout)->lastTopLevelView());
    }
}

// Each row breaks one rule, and the message must say where and what: the file, the path of the
// node with indexes from 0, its id in brackets if it has one, its class if that is known, then the
// complaint. In the deep node the first subview is valid, so the error must point at subviews[1].
TEST_F(UILayoutTest, BadValuesUnknownClassesAndPropertiesAreRefusedNamingFileAndNode)
{
    struct {
        const char* what;
        const char* node;
        const char* expected;
    } rows[] = {
        { "short frame", R"({ "class": "UIView", "frame": [1, 2, 3] })",
            "views[0] UIView: \"frame\" is not [x, y, width, height]" },
        { "frame of texts", R"({ "class": "UIView", "frame": ["1", 2, 3, 4] })",
            "views[0] UIView: \"frame\" is not [x, y, width, height]" },
        { "bool as text", R"({ "class": "UIView", "hidden": "yes" })",
            "views[0] UIView: \"hidden\" is not true or false" },
        { "number as text", R"({ "class": "UIView", "alpha": "half" })", "views[0] UIView: \"alpha\" is not a number" },
        { "text as number", R"({ "class": "UILabel", "text": 5 })", "views[0] UILabel: \"text\" is not a text" },
        { "colour of six digits", R"({ "class": "UIView", "backgroundColor": "#12345" })",
            "views[0] UIView: \"backgroundColor\" is no colour" },
        { "colour of no hex", R"({ "class": "UIView", "backgroundColor": "#GG0000" })",
            "views[0] UIView: \"backgroundColor\" is no colour" },
        { "font size as text", R"({ "class": "UILabel", "fontSize": "big" })",
            "views[0] UILabel: \"fontSize\" is not a number" },
        { "bold as number", R"({ "class": "UIButton", "bold": 1 })",
            "views[0] UIButton: \"bold\" is not true or false" },
        { "choice not listed", R"({ "class": "UILabel", "textAlignment": "middle" })",
            "views[0] UILabel: \"textAlignment\" \"middle\" is not one of left, center, right" },
        { "image outside the folder", R"({ "class": "UIImageView", "image": "../dot" })",
            "views[0] UIImageView: image \"../dot\" is not a name in the bundle" },
        { "missing image", R"({ "class": "UIButton", "image": "nothing" })",
            "views[0] UIButton: no image \"nothing\"" },
        { "unknown class", R"({ "class": "UINothing", "id": "n" })", "views[0] (\"n\"): unknown class \"UINothing\"" },
        { "no class", R"({ "id": "n" })", "views[0] (\"n\"): no \"class\"" },
        { "a label's property on a view", R"({ "class": "UIView", "text": "x" })",
            "views[0] UIView: \"text\" is no property of a UIView" },
        { "a field's property on a label", R"({ "class": "UILabel", "placeholder": "x" })",
            "views[0] UILabel: \"placeholder\" is no property of a UILabel" },
        { "deep node", R"({ "class": "UIView", "subviews": [ { "class": "UIView" },
              { "class": "UILabel", "id": "x", "lines": true } ] })",
            "views[0].subviews[1] (\"x\") UILabel: \"lines\" is not a number" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto layout = loadNode(row.node);
        ASSERT_FALSE(layout);
        // A picture that does not exist is an invalid argument as well: the layout file was found,
        // but its content is refused. NotFound is kept for a missing file or scene, as the last
        // test shows.
        EXPECT_EQ(StatusCode::InvalidArgument, layout.status().code()) << layout.status().toString();
        const std::string message = layout.status().message();
        // Position 0 means the message starts with the full path; the text the row expects may
        // stand anywhere after it.
        EXPECT_EQ(0u, message.find((dir.path() / "Screen.json").string() + ": ")) << message;
        EXPECT_NE(std::string::npos, message.find(row.expected)) << message;
    }
}

TEST_F(UILayoutTest, AbsentPropertiesKeepTheViewsOwnOrTheTablesFallback)
{
    // A label of the file's own default look; its class's defaults would be
    // kept unless the table names a fallback (the system font, left, no text).
    auto layout = loadNode(R"({ "class": "UILabel" })");
    ASSERT_TRUE(layout) << layout.status().message();
    auto& label = dynamic_cast<UILabel&>(*(*layout)->lastTopLevelView());
    EXPECT_EQ(17.0f, label.font().pointSize);
    EXPECT_FALSE(label.font().bold);
    EXPECT_EQ(NSTextAlignment::Left, label.textAlignment());
    // Alpha and hidden are properties of every view, not of labels alone, so this also covers keys
    // left out that belong to the base class.
    EXPECT_EQ(1.0f, label.alpha());
    EXPECT_FALSE(label.isHidden());
}

// A view class of a program's own, with a table of its own over UILabel's:
// the loader reads it without knowing the class.
class CountLabel : public UILabel {
public:
    int count { 0 };
};

// The table is a static, so the reference given to the shared registry stays valid after the test
// that added it has ended.
const UIViewPropertyTable& countLabelProperties()
{
    using Row = UIViewPropertyTable::Row<CountLabel>;
    // The pointer to UILabel's table is the link of the chain: a key without a row here is looked
    // up there and then in UIView's. Numbers arrive as float and the cast drops any fraction, so 3
    // in the file becomes the int 3.
    static const UIViewPropertyTable table = UIViewPropertyTable::of<CountLabel>("CountLabel", &uiLabelProperties(),
        { Row::number("count", [](CountLabel& label, float count) { label.count = int(count); }),
            // Declared again: the class's own row replaces its base's.
            Row::text("text", [](CountLabel& label, const std::string& text) { label.setText("#" + text); }) });
    return table;
}

TEST_F(UILayoutTest, ANewClassBringsItsOwnTableChainedToItsBaseClass)
{
    // The registries are shared by the whole process, so a static initialiser registers once even
    // if the test is repeated in one run. Both steps are needed before the load: the first tells
    // the loader how to make a "CountLabel", the second which keys it takes.
    static const bool registered = [] {
        UIViewClassRegistry::shared().registerClass("CountLabel", [] { return std::make_unique<CountLabel>(); });
        UIViewPropertyTables::shared().add(countLabelProperties());
        return true;
    }();
    ASSERT_TRUE(registered);
    auto layout = loadNode(R"({ "class": "CountLabel", "count": 3, "text": "三", "fontSize": 12, "alpha": 0.5 })");
    ASSERT_TRUE(layout) << layout.status().message();
    auto& label = dynamic_cast<CountLabel&>(*(*layout)->lastTopLevelView());
    EXPECT_EQ(3, label.count);
    // The row adds the "#", so the text shows which row ran: UILabel's own would have left "三".
    EXPECT_EQ("#三", label.text()) << "the class's own row";
    EXPECT_EQ(12.0f, label.font().pointSize) << "UILabel's row";
    EXPECT_EQ(0.5f, label.alpha()) << "UIView's row";

    // The chain runs from a class to its base only. Adding a row for CountLabel must not make the
    // key valid for plain labels.
    auto plain = loadNode(R"({ "class": "UILabel", "count": 3 })");
    ASSERT_FALSE(plain) << "a plain label has no count";
    EXPECT_NE(std::string::npos, plain.status().message().find("\"count\" is no property of a UILabel"));
}

// An owner whose table names each kind of connection.
class Owner final : public UILayoutOwner {
public:
    const UILayoutConnectionTable& layoutConnections() const override
    {
        // The lists are outlets, actions and constraint outlets, in that order. They hold member
        // pointers, not addresses, so one static table serves all Owner objects. The member's type
        // matters too: it lets the loader refuse a button for titleL. An action may take no
        // argument or the button tapped, and the colon in "tapped:" is part of the name the file
        // must use.
        static const UILayoutConnections<Owner> table { { { "titleL", &Owner::titleL }, { "card", &Owner::card } },
            { { "submit", &Owner::submit }, { "tapped:", &Owner::tapped } }, { { "gap", &Owner::gap } } };
        return table;
    }
    void submit() { ++submits; }
    void tapped(UIButton& button) { lastTapped = &button; }

    // Plain pointers that own nothing: they start as null, so an outlet left unfilled can be told
    // apart, and they are of use only while the loaded views exist.
    UILabel* titleL { nullptr };
    UIView* card { nullptr };
    UILayoutConstraint* gap { nullptr };
    int submits { 0 };
    UIButton* lastTapped { nullptr };
};

constexpr const char* ownedScreen = R"({ "views": [
  { "class": "UIView", "id": "card", "outlet": "card", "frame": [0, 0, 300, 200], "subviews": [
      { "class": "UILabel", "id": "title", "outlet": "titleL", "frame": [0, 10, 300, 30] },
      { "class": "UIButton", "id": "ok", "action": "submit", "frame": [0, 0, 100, 40],
        "constraints": [ { "attribute": "top", "to": "title", "constant": 8, "outlet": "gap" } ] },
      { "class": "UIButton", "id": "other", "action": "tapped:", "frame": [0, 100, 100, 40] } ] }
] })";

TEST_F(UILayoutTest, OutletsConstraintOutletsAndActionsBindThroughTheOwnersTable)
{
    // Declared before the layout and so destroyed after it, which keeps the owner alive for as
    // long as the buttons that call it.
    Owner owner;
    auto layout = UILayout::loadNib(write(ownedScreen), &owner);
    ASSERT_TRUE(layout) << layout.status().message();
    UIView* card = (*layout)->lastTopLevelView();
    EXPECT_EQ(card, owner.card);
    ASSERT_TRUE(owner.titleL);
    EXPECT_EQ("title", owner.titleL->identifier());
    ASSERT_TRUE(owner.gap);
    EXPECT_EQ(8.0f, owner.gap->constant);
    auto* ok = dynamic_cast<UIButton*>(card->findViewByIdentifier("ok"));
    ASSERT_TRUE(ok);
    // The title starts at 10 and is 30 high, so its bottom is at 40 and the constant 8 gives 48.
    // The file puts the button at 0, so only the constraint can have moved it, and it has done so
    // by the time loadNib returns.
    EXPECT_EQ(48.0f, ok->frame().y) << "8 below the title";
    ok->tap();
    EXPECT_EQ(1, owner.submits);
    auto* other = dynamic_cast<UIButton*>(card->findViewByIdentifier("other"));
    ASSERT_TRUE(other);
    other->tap();
    EXPECT_EQ(other, owner.lastTapped) << "an action that takes its button";
}

// Four of the six rows also name the valid outlet "card". If the loader set outlets as it met
// them, card would be filled before the error is found; it must check all connections first and
// only then wire.
TEST_F(UILayoutTest, ConnectionsTheOwnerLacksRefuseTheFileAndWireNothing)
{
    struct {
        const char* what;
        const char* node;
        const char* expected;
    } rows[] = {
        { "missing outlet", R"({ "class": "UIView", "outlet": "card", "subviews": [
              { "class": "UILabel", "id": "x", "outlet": "nothing" } ] })",
            "views[0].subviews[0] (\"x\") UILabel: the owner has no outlet \"nothing\"" },
        { "outlet of another class", R"({ "class": "UIView", "outlet": "card", "subviews": [
              { "class": "UIButton", "outlet": "titleL" } ] })",
            "views[0].subviews[0] UIButton: the owner's outlet \"titleL\" takes another class" },
        { "missing action", R"({ "class": "UIButton", "id": "b", "outlet": "card", "action": "nothing" })",
            "views[0] (\"b\") UIButton: the owner has no action \"nothing\"" },
        { "action on a label", R"({ "class": "UILabel", "action": "submit" })",
            "views[0] UILabel: an action on a view that is no button" },
        { "missing constraint outlet", R"({ "class": "UIView", "outlet": "card",
              "constraints": [ { "attribute": "width", "constant": 5, "outlet": "nothing" } ] })",
            "views[0] UIView constraints[0]: the owner has no constraint outlet \"nothing\"" },
        { "outlet as a number", R"({ "class": "UIView", "outlet": 3 })", "views[0] UIView: \"outlet\" is not a text" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new owner for each row, so a pointer set by one row cannot hide in the next.
        Owner owner;
        auto layout = UILayout::loadNib(write(std::string("{ \"views\": [ ") + row.node + " ] }"), &owner);
        ASSERT_FALSE(layout);
        EXPECT_NE(std::string::npos, layout.status().message().find(row.expected)) << layout.status().message();
        EXPECT_FALSE(owner.card) << "nothing is wired";
        EXPECT_FALSE(owner.titleL);
    }
    // A file with connections cannot be loaded without an owner. It is refused with the same
    // message as a missing name, at the first outlet in the file.
    auto ownerless = UILayout::loadNib(write(ownedScreen), nullptr);
    ASSERT_FALSE(ownerless);
    EXPECT_NE(std::string::npos, ownerless.status().message().find("the owner has no outlet \"card\""));
}

// A view that owns the file it is made from, as a dialog from its own file does.
class Dialog final : public UIView, public UILayoutOwner {
public:
    const UILayoutConnectionTable& layoutConnections() const override
    {
        // Only outlets and actions; the list of constraint outlets may be left out.
        static const UILayoutConnections<Dialog> table { { { "field", &Dialog::field } },
            { { "close", &Dialog::close } } };
        return table;
    }
    void close() { closed = true; }

    UITextField* field { nullptr };
    bool closed { false };
};

TEST_F(UILayoutTest, AViewMadeFromItsOwnFileOwnsItsOutletsAndNeedsThemAll)
{
    // Only the class is registered, with no property table of its own, which is enough for a node
    // that has just a class and subviews.
    static const bool registered = [] {
        UIViewClassRegistry::shared().registerClass("Dialog", [] { return std::make_unique<Dialog>(); });
        return true;
    }();
    ASSERT_TRUE(registered);
    // No owner is passed: the last top-level view takes that part, so the outlet and the action of
    // its subviews bind to the Dialog that was just made.
    auto layout = UILayout::loadViewNib(write(R"({ "views": [ { "class": "Dialog", "subviews": [
        { "class": "UITextField", "outlet": "field" }, { "class": "UIButton", "id": "x", "action": "close" } ] } ] })"));
    ASSERT_TRUE(layout) << layout.status().message();
    auto* dialog = dynamic_cast<Dialog*>((*layout)->lastTopLevelView());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->field);
    dynamic_cast<UIButton*>(dialog->findViewByIdentifier("x"))->tap();
    EXPECT_TRUE(dialog->closed);

    // A Dialog without subviews is well formed, yet its table names "field" and nothing fills it.
    // The load fails, so code in such a view need not expect a null outlet.
    auto lacking = UILayout::loadViewNib(write(R"({ "views": [ { "class": "Dialog" } ] })"));
    ASSERT_FALSE(lacking);
    EXPECT_NE(std::string::npos, lacking.status().message().find("no view fills the owner's outlet \"field\""))
        << lacking.status().message();

    // A plain UIView is no UILayoutOwner, so there is no table to bind to, and the load is refused
    // even though the file has no connections.
    auto notOwner = UILayout::loadViewNib(write(R"({ "views": [ { "class": "UIView" } ] })"));
    ASSERT_FALSE(notOwner);
    EXPECT_NE(std::string::npos, notOwner.status().message().find("the last top-level view owns no outlets"));
}

TEST_F(UILayoutTest, FilesAndScenesThatAreNotThereOrNotLayoutsSayWhich)
{
    auto missing = UILayout::loadNib(dir.path() / "Nothing.json", nullptr);
    ASSERT_FALSE(missing);
    EXPECT_EQ(StatusCode::NotFound, missing.status().code());
    EXPECT_NE(std::string::npos, missing.status().message().find("Nothing.json: no such layout file"));

    // Each text gets one step further than the one before: it does not parse, parses to a list, is
    // an object without the key, and has the key with the wrong type.
    struct {
        const char* text;
        const char* expected;
    } rows[] = {
        { "{ \"views\": [", "Screen.json: not JSON" },
        { "[]", "Screen.json: the layout is not an object" },
        { "{}", "Screen.json: no \"views\"" },
        { "{ \"views\": {} }", "Screen.json: views: \"views\" is not a list" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        auto layout = UILayout::loadNib(write(row.text), nullptr);
        ASSERT_FALSE(layout);
        EXPECT_NE(std::string::npos, layout.status().message().find(row.expected)) << layout.status().message();
    }

    // A storyboard keeps its scenes by name, each with a "views" list like that of a single layout
    // file. The name passed to loadScene picks one.
    const auto storyboard = write(R"({ "scenes": { "Home": { "views": [ { "class": "UIView", "id": "home" } ] } } })");
    auto scene = UILayout::loadScene(storyboard, "Home", nullptr);
    ASSERT_TRUE(scene) << scene.status().message();
    EXPECT_EQ("home", (*scene)->lastTopLevelView()->identifier());
    auto absent = UILayout::loadScene(storyboard, "Away", nullptr);
    ASSERT_FALSE(absent);
    // The file exists here, but a scene it does not have counts as not found too, and the message
    // names both the file and the scene.
    EXPECT_EQ(StatusCode::NotFound, absent.status().code());
    EXPECT_NE(std::string::npos, absent.status().message().find("Screen.json: no scene \"Away\""));
}

} // namespace
} // namespace vorel
