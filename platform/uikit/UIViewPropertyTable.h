// UIViewPropertyTable: the typed properties a view class takes from a layout
// file, declared once per class and chained to its base class's table. The
// loader finds the table of the nearest class a view is (the deepest
// registered table whose class the view is), decodes each property by its
// kind and hands the value to the row's setter; a key that no table of the
// chain declares is refused. A new view class registers its own table
// (UIViewPropertyTables::shared().add) and the loader needs no change.
//
//   static const UIViewPropertyTable table = UIViewPropertyTable::of<UILabel>("UILabel", &uiViewProperties(),
//       { UIViewPropertyTable::Row<UILabel>::text("text", &UILabel::setText, std::string()) });
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "rt2/base/Json.h"
#include "rt2/base/Status.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorel {

class UIView;

// A property's value as decoded from a file; a choice is its enumerator's number.
using UILayoutValue
    = std::variant<bool, float, std::string, UIColor, CGRect, UIFont, std::shared_ptr<const UIImage>, int>;

struct UIViewProperty {
    enum class Kind {
        Bool, // true or false
        Number, // a finite number
        Text, // a string
        Color, // "#RRGGBB" or "#RRGGBBAA"
        Frame, // [x, y, width, height]
        Font, // "fontSize" (none or not above 0: 17) with "bold" (true or false)
        Image, // the name of a picture in the layout's folder; "" for none
        Choice, // one of the row's words
    };

    std::string key;
    Kind kind { Kind::Text };
    std::function<void(UIView&, const UILayoutValue&)> set;
    // Set when the file leaves the key out; without it the view keeps its own.
    std::optional<UILayoutValue> fallback;
    // A choice's words and their enumerators' numbers.
    std::vector<std::pair<std::string, int>> choices;

    // Whether `key` of a node belongs to this row (a font has two).
    bool reads(const std::string& name) const { return name == key || (kind == Kind::Font && name == "bold"); }
    // The row's value in `node` (a layout object), its fallback when the
    // node has none, or nothing; an error for a value of the wrong shape.
    // Images are named from `folder`.
    Result<std::optional<UILayoutValue>> decode(const JsonValue& node, const std::filesystem::path& folder) const;
};

class UIViewPropertyTable {
public:
    // Rows whose setters take a `View`.
    template <typename View> struct Row {
        template <typename T>
        static UIViewProperty make(std::string key, UIViewProperty::Kind kind, std::function<void(View&, T)> set,
            std::optional<T> fallback = std::nullopt)
        {
            UIViewProperty row { std::move(key), kind,
                [set = std::move(set)](
                    UIView& view, const UILayoutValue& value) { set(dynamic_cast<View&>(view), std::get<T>(value)); },
                std::nullopt, {} };
            if (fallback)
                row.fallback = std::move(*fallback);
            return row;
        }
        static UIViewProperty flag(std::string key, std::function<void(View&, bool)> set)
        {
            return make<bool>(std::move(key), UIViewProperty::Kind::Bool, std::move(set));
        }
        static UIViewProperty number(
            std::string key, std::function<void(View&, float)> set, std::optional<float> fallback = std::nullopt)
        {
            return make<float>(std::move(key), UIViewProperty::Kind::Number, std::move(set), fallback);
        }
        static UIViewProperty text(std::string key, std::function<void(View&, std::string)> set,
            std::optional<std::string> fallback = std::nullopt)
        {
            return make<std::string>(std::move(key), UIViewProperty::Kind::Text, std::move(set), std::move(fallback));
        }
        static UIViewProperty color(std::string key, std::function<void(View&, UIColor)> set)
        {
            return make<UIColor>(std::move(key), UIViewProperty::Kind::Color, std::move(set));
        }
        static UIViewProperty frame(std::string key, std::function<void(View&, CGRect)> set)
        {
            return make<CGRect>(std::move(key), UIViewProperty::Kind::Frame, std::move(set));
        }
        // Keys "fontSize" and "bold"; with neither, the system font of 17.
        static UIViewProperty font(std::function<void(View&, UIFont)> set)
        {
            return make<UIFont>("fontSize", UIViewProperty::Kind::Font, std::move(set), UIFont::systemFontOfSize(17));
        }
        static UIViewProperty image(std::string key, std::function<void(View&, std::shared_ptr<const UIImage>)> set)
        {
            return make<std::shared_ptr<const UIImage>>(std::move(key), UIViewProperty::Kind::Image, std::move(set));
        }
        template <typename Enum>
        static UIViewProperty choice(std::string key, std::vector<std::pair<std::string, Enum>> words,
            std::function<void(View&, Enum)> set, std::optional<Enum> fallback = std::nullopt)
        {
            UIViewProperty row = make<int>(
                std::move(key), UIViewProperty::Kind::Choice,
                [set = std::move(set)](View& view, int value) { set(view, Enum(value)); },
                fallback ? std::optional<int>(int(*fallback)) : std::nullopt);
            for (auto& [word, value] : words)
                row.choices.emplace_back(std::move(word), int(value));
            return row;
        }
    };

    // The table of the class `View`, named `className`, over the table `base` (null for UIView's).
    template <typename View>
    static UIViewPropertyTable of(
        std::string className, const UIViewPropertyTable* base, std::vector<UIViewProperty> rows)
    {
        return UIViewPropertyTable(
            std::move(className), base,
            [](const UIView& view) {
                if constexpr (std::is_base_of_v<View, UIView>)
                    return true;
                else
                    return dynamic_cast<const View*>(&view) != nullptr;
            },
            std::move(rows));
    }

    const std::string& className() const { return m_className; }
    const UIViewPropertyTable* base() const { return m_base; }
    bool describes(const UIView& view) const { return m_describes(view); }
    // How many tables lie under this one.
    size_t depth() const { return m_base ? m_base->depth() + 1 : 0; }
    // The row reading `key`, from this table or the nearest base that has one.
    const UIViewProperty* find(const std::string& key) const;
    // Every row of the chain, base classes' first; a row a class declares again replaces its base's.
    std::vector<const UIViewProperty*> rows() const;

private:
    UIViewPropertyTable(std::string className, const UIViewPropertyTable* base,
        std::function<bool(const UIView&)> describes, std::vector<UIViewProperty> rows);

    std::string m_className;
    const UIViewPropertyTable* m_base;
    std::function<bool(const UIView&)> m_describes;
    std::vector<UIViewProperty> m_rows;
};

} // namespace vorel
