// The card follows the platform's alert: 270 points wide, white, rounded by
// 13, a bold 17-point title, a 13-point message, 30-point fields and
// 44-point buttons under a hairline; two actions stand side by side, more
// are stacked.
#include "platform/uikit/ViewAlertPresenter.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIScreen.h"
#include "rt2/base/MainThread.h"

#include <algorithm>

namespace vorel {

namespace {

// Shows each alert as a window and card of its own, and takes it down in two steps. Presenting
// lays the card out from top to bottom with a running y, then puts the entry at the end of
// m_shown, which is in order of presentation. A tap or a dismissal goes through close(), which
// hides the window and moves the entry to m_closing; a block on the main run loop destroys it
// later, so a button's views outlive its own callback. Only a tap goes on to run an action's
// handler.
constexpr float cardWidth = 270;
constexpr float margin = 16;
constexpr float fieldHeight = 30;
constexpr float buttonHeight = 44;
const UIColor actionBlue { 0, 0.48f, 1, 1 };
const UIColor destructiveRed { 1, 0.23f, 0.19f, 1 };

} // namespace

// One alert's views, added to each other by raw pointer. Members are destroyed in reverse order,
// so lines, buttons and labels go before the card, the card before the window, and this hold on
// the alert last.
struct ViewAlertPresenter::Shown {
    std::shared_ptr<UIAlertController> alert;
    UIWindow window;
    UIView card;
    UILabel title;
    UILabel message;
    std::vector<std::unique_ptr<UIButton>> buttons;
    std::vector<std::unique_ptr<UIView>> lines;
};

// Defined here, as the destructor is, because the vectors of unique_ptr need Shown to be a
// complete type.
ViewAlertPresenter::ViewAlertPresenter() = default;

ViewAlertPresenter::~ViewAlertPresenter()
{
    // The fields belong to the alerts: they leave the cards before the cards go.
    for (auto* list : { &m_shown, &m_closing }) {
        for (const auto& shown : *list) {
            for (const auto& field : shown->alert->textFields())
                field->removeFromSuperview();
        }
    }
}

// Returns false only for a null alert. The animation flag is ignored.
bool ViewAlertPresenter::presentAlert(std::shared_ptr<UIAlertController> alert, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    if (!alert)
        return false;
    // On the heap, so the addresses of the window, card and labels hold while the entry moves
    // between the lists.
    auto shown = std::make_unique<Shown>();
    Shown& s = *shown;
    s.alert = alert;
    const CGRect screen = UIScreen::mainScreen().bounds();
    s.window.setFrame(screen);
    s.window.setWindowLevel(UIWindow::levelAlert);
    s.window.setBackgroundColor({ 0, 0, 0, 0.4f });
    s.window.setIdentifier("UIAlert");
    s.card.setBackgroundColor({ 1, 1, 1, 1 });
    CALayerStyle style;
    style.cornerRadius = 13;
    // Clips the square ends of the hairlines to the card's rounded corners.
    style.masksToBounds = true;
    s.card.setLayer(style);
    s.card.setIdentifier("UIAlert.card");

    const float textWidth = cardWidth - 2 * margin;
    // The top of the next item. A lone title 20 points high sits at 20 and leaves y at 44, then 56
    // after the gap; one field takes it to 94. An empty text takes no room.
    float y = 20;
    for (auto [label, text, font] : { std::tuple { &s.title, &alert->title(), UIFont::boldSystemFontOfSize(17) },
             std::tuple { &s.message, &alert->message(), UIFont::systemFontOfSize(13) } }) {
        if (text->empty())
            continue;
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(NSTextAlignment::Center);
        label->setText(*text);
        const CGSize fits = label->sizeThatFits({ textWidth, 0 });
        label->setFrame({ margin, y, textWidth, fits.height });
        s.card.addSubview(label);
        y += fits.height + 4;
    }
    s.title.setIdentifier("UIAlert.title");
    s.message.setIdentifier("UIAlert.message");
    y += 12;
    size_t fieldIndex = 0;
    for (const auto& field : alert->textFields()) {
        field->setFrame({ margin, y, textWidth, fieldHeight });
        CALayerStyle border;
        border.borderWidth = 0.5f;
        border.borderColor = { 0.7f, 0.7f, 0.7f, 1 };
        field->setLayer(border);
        field->setBackgroundColor({ 1, 1, 1, 1 });
        // An identifier already set is kept, but the field still counts: an unnamed second field
        // is field1 either way.
        if (field->identifier().empty())
            field->setIdentifier("UIAlert.field" + std::to_string(fieldIndex));
        s.card.addSubview(field.get());
        y += fieldHeight + 8;
        ++fieldIndex;
    }
    const auto& actions = alert->actions();
    const bool sideBySide = actions.size() == 2;
    for (size_t i = 0; i < actions.size(); ++i) {
        const UIAlertAction& action = actions[i];
        auto button = std::make_unique<UIButton>();
        button->setTitle(action.title);
        button->setTitleColor(action.style == UIAlertAction::Style::Destructive ? destructiveRed : actionBlue);
        button->setTitleFont(action.style == UIAlertAction::Style::Cancel ? UIFont::boldSystemFontOfSize(17)
                                                                          : UIFont::systemFontOfSize(17));
        button->setTitleColorForState({ 0.6f, 0.6f, 0.6f, 1 }, UIControlStateHighlighted);
        button->setIdentifier("UIAlert.button." + action.title);
        if (sideBySide)
            button->setFrame({ cardWidth / 2 * float(i), y, cardWidth / 2, buttonHeight });
        else
            button->setFrame({ 0, y + buttonHeight * float(i), cardWidth, buttonHeight });
        // Only compared until an entry is found, whose own hold proves the alert alive. After
        // closing, a further tap finds no entry and does nothing.
        const UIAlertController* key = alert.get();
        button->setTouchUpInside([this, key, i](UIButton&) {
            auto found = std::find_if(
                m_shown.begin(), m_shown.end(), [&](const auto& entry) { return entry->alert.get() == key; });
            if (found == m_shown.end())
                return;
            // The block keeps the alert until its handler has run: the handler
            // reads the alert's fields, and may hold the alert only weakly.
            std::shared_ptr<UIAlertController> alert = (*found)->alert;
            close(*key);
            // The presenter is touched only if it still exists, yet the handler runs either way.
            // Old views are freed before the handler.
            RunLoop::main().perform([this, weak = m_weakFactory.weakPtr(), alert = std::move(alert), i] {
                if (weak.get())
                    m_closing.clear();
                // A copy: the handler may drop the last other hold on the alert.
                if (std::function<void()> handler = alert->actions()[i].handler)
                    handler();
            });
        });
        auto line = std::make_unique<UIView>(CGRect { 0, button->frame().y, cardWidth, 0.5f });
        line->setBackgroundColor({ 0.8f, 0.8f, 0.8f, 1 });
        s.card.addSubview(line.get());
        s.lines.push_back(std::move(line));
        if (sideBySide && i == 1) {
            auto divider = std::make_unique<UIView>(CGRect { cardWidth / 2, y, 0.5f, buttonHeight });
            divider->setBackgroundColor({ 0.8f, 0.8f, 0.8f, 1 });
            s.lines.push_back(std::move(divider));
        }
        s.card.addSubview(button.get());
        s.buttons.push_back(std::move(button));
    }
    // The divider, last in the list, is added after both buttons so that the second, which starts
    // at the same x, does not cover it.
    if (sideBySide)
        s.card.addSubview(s.lines.back().get());
    // With y at 94, two actions give 138, three stacked ones 226, and none 102.
    const float height = y + (actions.empty() ? 8 : buttonHeight * float(sideBySide ? 1 : actions.size()));
    s.card.setFrame({ (screen.width - cardWidth) / 2, (screen.height - height) / 2, cardWidth, height });
    s.window.addSubview(&s.card);
    s.window.makeKeyAndVisible();
    m_shown.push_back(std::move(shown));
    if (!alert->textFields().empty())
        alert->textFields().front()->becomeFirstResponder();
    return true;
}

void ViewAlertPresenter::close(const UIAlertController& alert)
{
    auto found
        = std::find_if(m_shown.begin(), m_shown.end(), [&](const auto& entry) { return entry->alert.get() == &alert; });
    if (found == m_shown.end())
        return;
    // Taken out before the erase, so the views, and the alert that the parameter refers to,
    // survive the rest of this call.
    std::unique_ptr<Shown> shown = std::move(*found);
    m_shown.erase(found);
    for (const auto& field : alert.textFields())
        field->resignFirstResponder();
    shown->window.setHidden(true);
    // The newest alert still up becomes key again.
    if (!m_shown.empty())
        m_shown.back()->window.makeKeyWindow();
    m_closing.push_back(std::move(shown));
}

void ViewAlertPresenter::dismissAlert(const UIAlertController& alert, bool)
{
    VOREL_ASSERT_MAIN_THREAD();
    close(alert);
    // Frees the views on the run loop and calls no handler.
    RunLoop::main().perform([this, weak = m_weakFactory.weakPtr()] {
        if (weak.get())
            m_closing.clear();
    });
}

UIWindow* ViewAlertPresenter::topAlertWindow() const
{
    VOREL_ASSERT_MAIN_THREAD();
    return m_shown.empty() ? nullptr : &m_shown.back()->window;
}

} // namespace vorel
