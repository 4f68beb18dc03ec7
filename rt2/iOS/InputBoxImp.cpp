// The text input on the player's views: modes 1 and 2 open a native field,
// mode 3 the keyboard bar, and a show always ends a native field first.
#include "rt2/iOS/InputBoxImp.h"

#include "platform/uikit/UIView.h"
#include "rt2/base/Json.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"
#include "rt2/iOS/PlayerPlatform.h"
#include "rt2/iOS/TextInputBinding.h"
#include "rt2/iOS/VorelInputBoxIOS.h"
#include "rt2/iOS/VorelNativePlayer_ios.h"
#include "rt2/iOS/VorelWXKeyboard.h"
#include "rt2/iOS/iOSNativeContext.h"

namespace vorel {

namespace {

// Position among the root view's subviews where show() inserts the bar; subviews with a higher
// index are drawn over it.
constexpr size_t keyboardSubviewIndex = 5;

// The bar's options; none when `json` is empty or not a JSON object.
std::optional<KeyboardBarOptions> parseBarOptions(const std::string& json)
{
    auto document = parseJson(json);
    if (!document || !document->IsObject())
        return std::nullopt;
    // Every option starts at its KeyboardBarOptions default and is replaced only by a member of
    // the expected JSON type. A text such as {"maxLength":"20"} therefore still yields options,
    // with maxLength left at its default.
    KeyboardBarOptions options;
    // The returned pointer points into `document`, so it must not outlive this function; null
    // means the key is absent.
    const auto member = [&](const char* key) -> const JsonValue* {
        const auto found = document->FindMember(key);
        return found == document->MemberEnd() ? nullptr : &found->value;
    };
    if (const JsonValue* value = member("defaultValue"); value && value->IsString())
        options.defaultValue.assign(value->GetString(), value->GetStringLength());
    if (const JsonValue* value = member("multiple"); value && value->IsBool())
        options.multiple = value->GetBool();
    if (const JsonValue* value = member("confirmHold"); value && value->IsBool())
        options.confirmHold = value->GetBool();
    if (const JsonValue* value = member("maxLength"); value && value->IsInt())
        options.maxLength = value->GetInt();
    if (const JsonValue* value = member("confirmType"); value && value->IsInt())
        options.confirmType = value->GetInt();
    return options;
}

} // namespace

ObjectRef<InputBoxImp> InputBoxImp::create(NativeContext& context)
{
    VOREL_ASSERT_MAIN_THREAD();
    return ObjectRef<InputBoxImp>(Adopt, new InputBoxImp(context));
}

InputBoxImp::InputBoxImp(NativeContext& context)
    : m_context(context)
{
}

InputBoxImp::~InputBoxImp()
{
    // The field controller goes first, as it was built with a reference to this object. The
    // keyboard is null if create() never got past its player check.
    m_inputBox.reset();
    if (m_keyboard)
        m_keyboard->hide();
}

void InputBoxImp::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, textInputClass(), this);
}

// The root view, field controller and keyboard are set together or not at all. The other methods
// rely on this: a non-null m_inputBox is their only test before they use m_keyboard or m_rootView.
void InputBoxImp::create()
{
    VOREL_ASSERT_MAIN_THREAD();
    if (m_inputBox) {
        log(LogLevel::Warning, "repeated creation of InputBoxImp");
        return;
    }
    // A context of another type gives null here, which ends in the early return below and leaves
    // the input without native views.
    auto* context = dynamic_cast<iOSNativeContext*>(&m_context);
    VorelNativePlayer_ios* player = context ? context->player : nullptr;
    UIView* rootView = player ? player->platform().rootView() : nullptr;
    if (!player || !rootView)
        return;
    m_rootView = rootView;
    m_inputBox = std::make_unique<VorelInputBoxIOS>(*this, *rootView, *player);
    m_keyboard = std::make_unique<VorelWXKeyboard>(CGRect {});
    m_keyboard->setBackgroundColor({ 1, 1, 1, 1 });
    m_keyboard->setMaxLine(5);
    m_keyboard->setFont(UIFont::systemFontOfSize(18));
    m_keyboard->setTopOrBottomEdge(10);
    m_keyboard->beginUpdateUI(*this);
}

void InputBoxImp::show(int32_t mode, int32_t id, const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    // This must run before m_mode changes, because the old mode tells whether a native field may
    // be open. Going from mode 1 to mode 2, for example, ends the single-line edit before the
    // multi-line one begins.
    if ((m_mode == Mode::SingleLine || m_mode == Mode::MultiLine) && m_inputBox)
        m_inputBox->exitEditing();
    // Recorded even without native views, so mode() reports the last requested mode either way.
    m_mode = Mode(mode);
    if (!m_inputBox)
        return;
    // Any value other than mode 3 goes to the native field; mode 1 passes false for multi-line and
    // mode 2 passes true.
    if (mode != int32_t(Mode::KeyboardBar)) {
        m_inputBox->enterEditingInputIdMultiLine(json, id, mode == int32_t(Mode::MultiLine));
        return;
    }
    const auto options = parseBarOptions(json);
    if (!options) {
        m_keyboard->hide();
        return;
    }
    // On the screen before it takes the keyboard, so that the keyboard's
    // frame notifications during show() already place it.
    m_rootView->insertSubviewAtIndex(m_keyboard.get(), keyboardSubviewIndex);
    m_keyboard->show(*options);
}

void InputBoxImp::hide()
{
    VOREL_ASSERT_MAIN_THREAD();
    // m_mode is kept after hiding, so a later setText() still goes to the control that was shown
    // last.
    if (!m_inputBox || m_mode == Mode::None)
        return;
    if (m_mode == Mode::KeyboardBar)
        m_keyboard->hide();
    else
        m_inputBox->exitEditing();
}

void InputBoxImp::updateBound(const std::string& json)
{
    VOREL_ASSERT_MAIN_THREAD();
    // Only the native field takes bounds from the script; in keyboard bar mode the call is
    // ignored.
    if (m_inputBox && m_mode != Mode::KeyboardBar)
        m_inputBox->updateBound(json);
}

void InputBoxImp::setText(const std::string& text, int32_t color)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!m_inputBox)
        return;
    // The bar takes the text alone, so `color` has an effect only on the native field.
    if (m_mode == Mode::KeyboardBar)
        m_keyboard->setText(text);
    else
        m_inputBox->setTextColor(text, color);
}

} // namespace vorel
