// The native fields' controller: the page's options read from JSON (missing
// or malformed values read as empty), game units scaled to points, and the
// keyboard offset handed to the player.
#include "rt2/iOS/VorelInputBoxIOS.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/Json.h"
#include "rt2/base/MainThread.h"
#include "rt2/base/ScreenMetrics.h"
#include "rt2/core/TextInput.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/TextInputEvents.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"

#include <cmath>

namespace vorel {

namespace {

// Where the fields go among the root view's subviews: above the game.
constexpr size_t inputSubviewIndex = 5;
// The gap kept between the field's bottom and the keyboard.
constexpr float fieldBottomMargin = 5;

// Reads options leniently: a missing key or a value of the wrong type gives the fallback, and text
// that is no JSON object acts as an empty object, so lookups by key stay valid.
class FieldOptions {
public:
    explicit FieldOptions(const std::string& json)
    {
        if (auto document = parseJson(json); document && document->IsObject())
            m_document = std::move(*document);
        else
            m_document.SetObject();
    }
    double number(const char* key, double fallback = 0) const
    {
        const auto member = m_document.FindMember(key);
        return member != m_document.MemberEnd() && member->value.IsNumber() ? member->value.GetDouble() : fallback;
    }
    int32_t integer(const char* key, int32_t fallback = 0) const
    {
        // The range is checked before the cast, since converting a double that does not fit an
        // int32_t is undefined. 12.9 becomes 12; 3000000000 gives the fallback.
        const double value = number(key, fallback);
        return std::isfinite(value) && std::abs(value) < 2147483648.0 ? int32_t(value) : fallback;
    }
    std::string string(const char* key) const
    {
        const auto member = m_document.FindMember(key);
        if (member == m_document.MemberEnd() || !member->value.IsString())
            return {};
        // Taking the length from the value keeps text after an embedded null character.
        return std::string(member->value.GetString(), member->value.GetStringLength());
    }

private:
    JsonDocument m_document;
};

// Gives points per game unit: 1500 pixels over 500 game units at content scale 2 is 3 pixels, so
// 1.5 points, a unit. Sizes not yet known (zero or less) give 1, which also avoids dividing by
// zero; the negated test catches a NaN scale as well.
float scaleFrom(int32_t pixels, int32_t gameUnits, float contentScale)
{
    if (pixels <= 0 || gameUnits <= 0 || !(contentScale > 0))
        return 1;
    return float(pixels) / float(gameUnits) / contentScale;
}

} // namespace

// On a 375x667 screen, a keyboard at (0, 400) of 375x267 is visible and docked. Moved down to y
// 667 it is hidden, and one only 320 wide is floating, not docked.
bool isKeyboardVisibleAndDocked(CGRect frame, CGRect screen)
{
    const bool visible = frame.width >= 1 && frame.height >= 1 && frame.y < screen.height;
    const bool docked
        = frame.x <= 0 && frame.x + frame.width >= screen.width && frame.y + frame.height >= screen.height;
    return visible && docked;
}

VorelInputBoxIOS::VorelInputBoxIOS(TextInput& textInput, UIView& rootView, VorelNativePlayer_ios& player)
    : m_textInput(textInput)
    , m_rootView(rootView)
    , m_player(player)
    , m_singleLineEdit(std::make_unique<VorelSingleLineEdit>(*this))
    , m_multiLineEdit(std::make_unique<VorelMultiLineEdit>(*this, rootView.frame().width))
{
    VOREL_ASSERT_MAIN_THREAD();
    NotificationCenter::defaultCenter().addObserver(
        this, UIKeyboard::willChangeFrameNotification, nullptr, [this](const Notification& notification) {
            keyboardWillChangeFrame(UIKeyboard::endFrame(notification.userInfo));
        });
}

VorelInputBoxIOS::~VorelInputBoxIOS()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_editing) {
        UITextInputView& view = m_editing->editView();
        // Cleared before the view resigns, so that calls arriving during the teardown find no
        // field being edited. Unlike exitEditing(), this sends no event. The view must leave the
        // root view here, before the edits are destroyed.
        m_editing = nullptr;
        view.resignFirstResponder();
        view.removeFromSuperview();
    }
}

void VorelInputBoxIOS::enterEditingInputIdMultiLine(const std::string& json, int32_t id, bool multiLine)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Closes an open field first, while m_inputId still holds its id, so that the closing event
    // names the old field and not the new one.
    exitEditing();
    m_inputId = id;
    if (multiLine)
        m_editing = m_multiLineEdit.get();
    else
        m_editing = m_singleLineEdit.get();

    const FieldOptions options(json);
    const float contentScale = m_player.platform().glViewMetrics().contentScale;
    const float sx = scaleFrom(ScreenMetrics::getScreenWidth(), ScreenMetrics::getWindowInnerWidth(), contentScale);
    const float sy = scaleFrom(ScreenMetrics::getScreenHeight(), ScreenMetrics::getWindowInnerHeight(), contentScale);
    // Kept for updateBound(), which scales with the value from when the field was opened.
    m_scaleY = sy;

    const std::string align = options.string("textAlign");
    m_editing->setInputType(options.string("inputType"));
    m_editing->setTextAlignment(align == "center" ? 1 : align == "right" ? 2 : 0);
    m_editing->setText(options.string("text"));
    // A missing maxLength would read as 0 and refuse every character; it
    // means no limit, as browsers report -1 then. Pinned by
    // TextInputTest.MaxLengthCutsWithoutSplittingCharacters and InvalidJsonStillShowsAnEmptyField.
    m_editing->startEditWithXYWidthHeightTextSizeTextColorMaxLengthReturnType(float(options.number("x")) * sx,
        float(options.number("y")) * sy, float(options.number("w")) * sx, float(options.number("h")) * sy,
        float(options.number("font_size")) * sx, colorFromRGB(options.integer("font_color")),
        options.integer("maxLength", -1), options.string("returnType"));

    UITextInputView& view = m_editing->editView();
    // The view joins the root view before it asks for focus, as UIKit gives first responder status
    // only to a view in a window. The field is already placed by then, so the keyboard's
    // notification can measure it.
    m_rootView.insertSubviewAtIndex(&view, inputSubviewIndex);
    view.becomeFirstResponder();
}

// Sends event 2 with the field's id, once per opened field: a second call finds no field and does
// nothing.
void VorelInputBoxIOS::exitEditing()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_editing)
        return;
    UITextInputView& view = m_editing->editView();
    view.resignFirstResponder();
    view.removeFromSuperview();
    m_editing = nullptr;
    sendTextInputEvent(m_textInput, "notify", 2, m_inputId);
}

// The height's key here is "height", whereas the opening options use "h". A key left out reads as
// 0 rather than keeping the old value.
void VorelInputBoxIOS::updateBound(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_editing)
        return;
    const FieldOptions options(json);
    m_editing->updateBoundWithYHeight(
        float(options.number("y")) * m_scaleY, float(options.number("height")) * m_scaleY);
}

void VorelInputBoxIOS::setTextColor(const std::string& text, int32_t color)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_editing)
        return;
    m_editing->updateTextColor(colorFromRGB(color));
    m_editing->setText(text);
    m_editing->updateConfig();
}

void VorelInputBoxIOS::notifyTextChanged(const std::string& text)
{
    VOREL_ASSERT_MAIN_THREAD();
    sendTextInputEvent(m_textInput, "notify", 1, text);
}

// Hands over the gap between the field and the keyboard. A field at y 300, 40 high, has its bottom
// at 345 with the margin; a keyboard at y 400.7 counts as 400 and leaves 55, while one at 300
// gives -45, meaning the field is covered. With no field open, the offset is the keyboard's own y.
void VorelInputBoxIOS::keyboardWillChangeFrame(CGRect keyboard)
{
    float fieldBottom = 0;
    if (m_editing) {
        const CGRect field = m_editing->editView().frame();
        fieldBottom = field.y + field.height + fieldBottomMargin;
    }
    const CGRect screen = UIScreen::mainScreen().bounds();
    const bool visible = isKeyboardVisibleAndDocked(keyboard, screen);
    m_player.offsetForKeyBoard(float(int32_t(keyboard.y)) - fieldBottom, visible);
}

} // namespace vorel
