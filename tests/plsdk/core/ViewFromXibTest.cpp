// Views from layout files in the SDK bundle: classes from the registry (the
// SDK's own among them), values, outlets, actions and constraint outlets
// wired to the owner; malformed files refused whole, with errors naming the
// file and the node, and nothing wired.
#include "plsdk/core/ViewFromXib.h"
#include "plsdk/core/TSQImageTitleBtn.h"

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "tests/plsdk/core/PlatformSdkTest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <stb_image_write.h>

namespace vorel {
namespace {

// An owner that records what the loader wires to it: outlets and constraints by name, and the
// number of button taps. The loader finds these through the connection table, and a layout that
// names an outlet or action the table lacks is refused, so a new name in a test layout needs an
// entry here too.
class RecordingOwner final : public UILayoutOwner {
public:
    const UILayoutConnectionTable& layoutConnections() const override
    {
        using Table = UILayoutConnections<RecordingOwner>;
        // Built once and shared by all owners of this class. That works because the entries
        // capture nothing and receive the owner as an argument. The three lists are view outlets,
        // button actions and constraint outlets.
        static const Table table {
            { { "nameField", [](RecordingOwner& owner, UIView& view) { owner.outlets["nameField"] = &view; } },
                { "titleLabel", [](RecordingOwner& owner, UIView& view) { owner.outlets["titleLabel"] = &view; } } },
            { { "submit", [](RecordingOwner& owner, UIButton&) { ++owner.submits; } } },
            { { "topGap", [](RecordingOwner& owner) -> UILayoutConstraint*& { return owner.constraints["topGap"]; } } }
        };
        return table;
    }

    std::map<std::string, UIView*> outlets;
    // The table's entry returns a reference to the slot, and asking for it already creates the key
    // in this map. The check that a refused file leaves the map empty therefore fails even if a
    // slot is merely looked up. The pointers here and in `outlets` own nothing; tests keep the
    // layout alive while using them.
    std::map<std::string, UILayoutConstraint*> constraints;
    int submits { 0 };
};

// The layout, or null with the loader's message in `error`.
std::unique_ptr<UILayout> unpack(Result<std::unique_ptr<UILayout>> loaded, std::string& error)
{
    // On success `error` keeps its old content, so it means something only when null is returned.
    if (loaded)
        return std::move(*loaded);
    error = loaded.status().message();
    return nullptr;
}

// The SDK started with "PLSDK.bundle" in its application bundle.
class ViewFromXibTest : public test::PlatformSdkTest {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(sdkBundle());
        startSdk();
    }
    std::filesystem::path sdkBundle() const { return bundle() / "PLSDK.bundle"; }
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before a test loads it.
    void write(const std::string& name, const std::string& text) { std::ofstream(sdkBundle() / name) << text; }
};

// The y values of "name" (0) and "submit" (200) differ from where their constraints put them (52
// and 206), so the test can see that the constraints took effect and not just the frames.
constexpr const char* loginLayout = R"({ "views": [
  { "class": "UIView", "id": "card", "frame": [0, 0, 300, 270], "backgroundColor": "#FFFFFF", "cornerRadius": 8,
    "subviews": [
      { "class": "UILabel", "id": "title", "outlet": "titleLabel", "frame": [0, 10, 300, 30], "text": "登录",
        "fontSize": 20, "bold": true, "textAlignment": "center", "textColor": "#333333" },
      { "class": "UITextField", "id": "name", "outlet": "nameField", "frame": [20, 0, 260, 40],
        "placeholder": "请输入账号",
        "constraints": [ { "attribute": "top", "to": "title", "constant": 12, "outlet": "topGap" } ] },
      { "class": "UIButton", "id": "submit", "action": "submit", "frame": [20, 200, 260, 44], "title": "登录",
        "backgroundColor": "#4988FD", "constraints": [ { "attribute": "bottom", "constant": 20 } ] },
      { "class": "TSQImageTitleBtn", "id": "gift", "frame": [0, 0, 60, 60], "title": "礼包", "image": "dot" }
    ] }
] })";

TEST_F(ViewFromXibTest, BuildsAndWiresAScreen)
{
    write("PLLoginView.json", loginLayout);
    // A 4 × 4 white picture for the image named "dot".
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    // The picture has to exist before the load, since a layout naming an image that can't be found
    // is refused. The last argument is the row length: 4 pixels of 4 bytes.
    ASSERT_TRUE(stbi_write_png((sdkBundle() / "dot.png").c_str(), 4, 4, 4, white.data(), 16));
    RecordingOwner owner;
    std::string error;
    auto layout = unpack(ViewFromXib::load("PLLoginView", &owner), error);
    ASSERT_TRUE(layout) << error;
    UIView* card = layout->lastTopLevelView();
    ASSERT_TRUE(card);
    EXPECT_EQ((CGRect { 0, 0, 300, 270 }), card->frame());
    EXPECT_EQ(8.0f, card->layer().cornerRadius);

    // An outlet that was not wired gives a null pointer here, which the cast passes on, so the
    // test stops at the assertion instead of crashing.
    auto* title = dynamic_cast<UILabel*>(owner.outlets["titleLabel"]);
    ASSERT_TRUE(title);
    EXPECT_EQ("登录", title->text());
    EXPECT_TRUE(title->font().bold);
    EXPECT_EQ(NSTextAlignment::Center, title->textAlignment());
    auto* field = dynamic_cast<UITextField*>(owner.outlets["nameField"]);
    ASSERT_TRUE(field);
    EXPECT_EQ("请输入账号", field->placeholder());
    // The title ends at 10 + 30 = 40, and the constraint adds 12.
    EXPECT_EQ(52.0f, field->frame().y) << "a gap of 12 below the title";
    ASSERT_TRUE(owner.constraints["topGap"]);
    // The outlet points to the layout's own constraint, so a screen can move its views after
    // loading. The new constant shows once the constraints are applied again: 40 + 30 = 70.
    owner.constraints["topGap"]->constant = 30;
    layout->applyConstraints();
    EXPECT_EQ(70.0f, field->frame().y) << "the layout pass applies the changed constant";

    auto* submit = dynamic_cast<UIButton*>(card->findViewByIdentifier("submit"));
    ASSERT_TRUE(submit);
    // A constraint without "to" is measured against the superview: 270 - 44 - 20 = 206.
    EXPECT_EQ(206.0f, submit->frame().y) << "20 above the card's bottom";
    submit->tap();
    EXPECT_EQ(1, owner.submits);

    auto* gift = dynamic_cast<TSQImageTitleBtn*>(card->findViewByIdentifier("gift"));
    ASSERT_TRUE(gift) << "an SDK class from the registry";
    // A negative top inset lifts the image, and it is there without any call from this test, so
    // the class must arrange itself as part of loading.
    EXPECT_LT(gift->imageEdgeInsets().top, 0) << "laid out when loaded: image above the title";
}

TEST_F(ViewFromXibTest, MalformedFilesAreRefusedWholeNamingFileAndNode)
{
    // Each expected text is a part of the message. A node is named by its path with indexes from
    // zero, then its id if it has one, then its class once that is known. The two image rows
    // differ on purpose: "nothing" is a proper name without a picture, while "../secret" would
    // leave the bundle and is refused as a name.
    struct {
        const char* what;
        const char* text; // null: no file at all
        const char* expected;
    } rows[] = {
        { "missing file", nullptr, "PLBroken.json: no such layout file" },
        { "not JSON", "{ \"views\": [", "PLBroken.json: not JSON" },
        { "no views", "{}", "PLBroken.json: no \"views\"" },
        { "no class", R"({ "views": [ { "id": "a" } ] })", "views[0] (\"a\"): no \"class\"" },
        { "unknown class", R"({ "views": [ { "class": "PLNothing" } ] })", "views[0]: unknown class \"PLNothing\"" },
        { "bad frame", R"({ "views": [ { "class": "UIView", "frame": [1, 2, 3] } ] })",
            "views[0] UIView: \"frame\" is not [x, y, width, height]" },
        { "bad colour", R"({ "views": [ { "class": "UIView", "backgroundColor": "#12345" } ] })",
            "views[0] UIView: \"backgroundColor\" is no colour" },
        { "missing outlet",
            R"({ "views": [ { "class": "UIView", "subviews": [ { "class": "UILabel", "id": "t", "outlet": "nameField" },
               { "class": "UILabel", "id": "x", "outlet": "noSuchOutlet" } ] } ] })",
            "views[0].subviews[1] (\"x\") UILabel: the owner has no outlet \"noSuchOutlet\"" },
        { "missing action",
            R"({ "views": [ { "class": "UIButton", "id": "b", "outlet": "nameField", "action": "noSuchAction" } ] })",
            "views[0] (\"b\") UIButton: the owner has no action \"noSuchAction\"" },
        { "action on a label", R"({ "views": [ { "class": "UILabel", "action": "submit" } ] })",
            "views[0] UILabel: an action on a view that is no button" },
        { "missing image", R"({ "views": [ { "class": "UIImageView", "image": "nothing" } ] })",
            "views[0] UIImageView: no image \"nothing\"" },
        { "image outside the bundle", R"({ "views": [ { "class": "UIImageView", "image": "../secret" } ] })",
            "views[0] UIImageView: image \"../secret\" is not a name in the bundle" },
        { "unknown sibling",
            R"({ "views": [ { "class": "UIView", "subviews": [ { "class": "UIView",
               "constraints": [ { "attribute": "top", "to": "nobody" } ] } ] } ] })",
            "no sibling \"nobody\"" },
        { "bad attribute", R"({ "views": [ { "class": "UIView", "constraints": [ { "attribute": "middle" } ] } ] })",
            "views[0] UIView constraints[0]: \"attribute\" \"middle\"" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Takes away the previous row's file, so a row with null text really finds none. Removing
        // a file that isn't there is no error.
        std::filesystem::remove(sdkBundle() / "PLBroken.json");
        if (row.text)
            write("PLBroken.json", row.text);
        RecordingOwner owner;
        std::string error;
        EXPECT_EQ(nullptr, unpack(ViewFromXib::load("PLBroken", &owner), error));
        EXPECT_NE(std::string::npos, error.find(row.expected)) << error;
        // Also covers the rows whose expected part starts at the node and leaves the file out.
        EXPECT_NE(std::string::npos, error.find("PLBroken.json")) << error;
        // The "missing outlet" and "missing action" rows name a valid outlet, "nameField", along
        // with the bad name. It must stay unwired, so the loader has to check the whole file
        // before it touches the owner; otherwise a refused screen would leave the owner with
        // pointers to views that are gone.
        EXPECT_TRUE(owner.outlets.empty()) << "nothing is wired";
        EXPECT_TRUE(owner.constraints.empty());
    }
}

TEST_F(ViewFromXibTest, StoryboardScenesLoadByIdentifier)
{
    // Two scenes in one file, and the second is asked for, so a loader that just took the first
    // would be caught.
    write("PLUser.json", R"({ "scenes": {
        "PLLoginVC": { "views": [ { "class": "UIView", "id": "login" } ] },
        "PLRegisterVC": { "views": [ { "class": "UIView", "id": "register" } ] } } })");
    std::string error;
    // No owner is passed; that is enough here because the scenes name no outlets or actions.
    auto layout = unpack(UILayout::loadScene(sdkBundle() / "PLUser.json", "PLRegisterVC", nullptr), error);
    ASSERT_TRUE(layout) << error;
    EXPECT_EQ("register", layout->lastTopLevelView()->identifier());
    // An unknown scene is refused like a malformed file: null, with a message that names the file
    // and the scene asked for.
    EXPECT_EQ(nullptr, unpack(UILayout::loadScene(sdkBundle() / "PLUser.json", "PLNothing", nullptr), error));
    EXPECT_NE(std::string::npos, error.find("PLUser.json: no scene \"PLNothing\"")) << error;
}

} // namespace
} // namespace vorel
