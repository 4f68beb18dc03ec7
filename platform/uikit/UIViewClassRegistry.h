// UIViewClassRegistry: the view classes a layout file may name, each made by
// its name; the kit's own from the start, the SDK adds its own.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vorel {

class UIViewClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<UIView>()>;
    // With UIView, UILabel, UIButton, UIImageView, UITextField, UIScrollView,
    // UITableView and UITextView registered.
    static UIViewClassRegistry& shared();
    void registerClass(const std::string& name, Factory factory);
    bool hasClass(const std::string& name) const { return m_factories.count(name) > 0; }
    std::unique_ptr<UIView> make(const std::string& name) const;

private:
    UIViewClassRegistry();
    std::map<std::string, Factory> m_factories;
};

} // namespace vorel
