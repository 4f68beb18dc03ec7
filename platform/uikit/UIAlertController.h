// UIAlertController: an alert's title, message, text fields and buttons
// (actions). Each action has a title, a style and a handler run after the
// alert closes through that button; the handler reads the fields' text.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UITextField.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

struct UIAlertAction {
    enum class Style { Default, Cancel, Destructive };

    std::string title;
    Style style { Style::Default };
    std::function<void()> handler; // may be empty
};

class UIAlertController {
public:
    UIAlertController(std::string title, std::string message)
        : m_title(std::move(title))
        , m_message(std::move(message))
    {
    }

    const std::string& title() const { return m_title; }
    const std::string& message() const { return m_message; }
    void addAction(UIAlertAction action) { m_actions.push_back(std::move(action)); }
    const std::vector<UIAlertAction>& actions() const { return m_actions; }
    // Adds a text field (shown between the message and the buttons), set
    // up by `configure` when given.
    void addTextField(const std::function<void(UITextField&)>& configure = nullptr)
    {
        m_textFields.push_back(std::make_unique<UITextField>());
        if (configure)
            configure(*m_textFields.back());
    }
    const std::vector<std::unique_ptr<UITextField>>& textFields() const { return m_textFields; }

private:
    std::string m_title;
    std::string m_message;
    std::vector<UIAlertAction> m_actions;
    std::vector<std::unique_ptr<UITextField>> m_textFields;
};

} // namespace vorel
