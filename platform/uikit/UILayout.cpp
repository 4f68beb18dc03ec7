// Two passes: the first builds every view and checks every value, outlet and
// action against the owner without touching it; only a file that passed
// whole is wired to the owner in the second. Errors name the file and the
// node's path ("views[0].subviews[2]", with its class and identifier).
#include "platform/uikit/UILayout.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIPageLayout.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "rt2/base/Json.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace vorel {

UIViewClassRegistry::UIViewClassRegistry()
{
    registerClass("UIView", [] { return std::make_unique<UIView>(); });
    registerClass("UILabel", [] { return std::make_unique<UILabel>(); });
    registerClass("UIButton", [] { return std::make_unique<UIButton>(); });
    registerClass("UIImageView", [] { return std::make_unique<UIImageView>(); });
    registerClass("UITextField", [] { return std::make_unique<UITextField>(); });
    registerClass("UIScrollView", [] { return std::make_unique<UIScrollView>(); });
    registerClass("UITableView", [] { return std::make_unique<UITableView>(); });
    registerClass("UITextView", [] { return std::make_unique<UITextView>(); });
}

UIViewClassRegistry& UIViewClassRegistry::shared()
{
    static UIViewClassRegistry registry;
    return registry;
}

void UIViewClassRegistry::registerClass(const std::string& name, Factory factory)
{
    m_factories[name] = std::move(factory);
}

std::unique_ptr<UIView> UIViewClassRegistry::make(const std::string& name) const
{
    auto found = m_factories.find(name);
    return found == m_factories.end() ? nullptr : found->second();
}

void UILayoutConstraint::apply() const
{
    if (!view)
        return;
    CGRect frame = view->frame();
    const UIView* super = view->superview();
    const CGSize outer = super ? super->frame().size() : CGSize {};
    switch (attribute) {
    case Attribute::Top:
        frame.y = sibling ? sibling->frame().y + sibling->frame().height + constant : constant;
        break;
    case Attribute::Left:
        frame.x = sibling ? sibling->frame().x + sibling->frame().width + constant : constant;
        break;
    case Attribute::Bottom:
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

UILayout::~UILayout()
{
    // Children first, so no view outlives the tree it was in half-way.
    for (auto view = m_views.rbegin(); view != m_views.rend(); ++view)
        (*view)->removeFromSuperview();
}

void UILayout::applyConstraints() const
{
    for (const auto& constraint : m_constraints)
        constraint->apply();
}

class UILayoutBuilder {
public:
    UILayoutBuilder(std::string file, std::filesystem::path folder, UILayoutOwner* owner)
        : m_file(std::move(file))
        , m_folder(std::move(folder))
        , m_owner(owner)
    {
    }

    std::unique_ptr<UILayout> build(const JsonValue& views, const std::string& where, std::string& error);

private:
    struct Binding {
        std::string outlet;
        UIView* view;
    };
    struct PendingConstraint {
        UILayoutConstraint* constraint;
        std::string outlet;
        std::string sibling;
        std::string path;
    };

    bool fail(const std::string& path, const std::string& what);
    UIView* node(const JsonValue& value, const std::string& path, UIView* parent);
    bool apply(const JsonValue& value, UIView& view, const std::string& path);
    bool color(const JsonValue& value, const char* key, const std::string& path, UIColor& out);
    bool number(const JsonValue& value, const char* key, const std::string& path, float& out);
    bool text(const JsonValue& value, const char* key, const std::string& path, std::string& out);
    std::shared_ptr<const UIImage> image(const std::string& name, const std::string& path);

    std::string m_file;
    std::filesystem::path m_folder;
    UILayoutOwner* m_owner;
    std::unique_ptr<UILayout> m_layout { new UILayout() };
    std::vector<Binding> m_outlets;
    std::vector<std::pair<UIButton*, std::function<void(UIButton&)>>> m_actions;
    std::vector<PendingConstraint> m_constraints;
    std::string m_error;
};

bool UILayoutBuilder::fail(const std::string& path, const std::string& what)
{
    if (m_error.empty())
        m_error = m_file + ": " + path + ": " + what;
    return false;
}

bool UILayoutBuilder::color(const JsonValue& value, const char* key, const std::string& path, UIColor& out)
{
    auto member = value.FindMember(key);
    if (member == value.MemberEnd())
        return true;
    const JsonValue& v = member->value;
    const std::string_view textValue = v.IsString() ? std::string_view(v.GetString(), v.GetStringLength()) : "";
    const bool shaped = (textValue.size() == 7 || textValue.size() == 9) && textValue[0] == '#';
    unsigned channels[4] { 0, 0, 0, 255 };
    for (size_t i = 1; shaped && i < textValue.size(); i += 2) {
        unsigned byte = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char c = textValue[j];
            const int digit = c >= '0' && c <= '9' ? c - '0'
                : c >= 'a' && c <= 'f'             ? c - 'a' + 10
                : c >= 'A' && c <= 'F'             ? c - 'A' + 10
                                                   : -1;
            if (digit < 0)
                return fail(path, std::string("\"") + key + "\" is no colour (\"#RRGGBB\" or \"#RRGGBBAA\")");
            byte = byte * 16 + unsigned(digit);
        }
        channels[i / 2] = byte;
    }
    if (!shaped)
        return fail(path, std::string("\"") + key + "\" is no colour (\"#RRGGBB\" or \"#RRGGBBAA\")");
    out = UIColor::rgb(int(channels[0]), int(channels[1]), int(channels[2]), float(channels[3]) / 255.0f);
    return true;
}

bool UILayoutBuilder::number(const JsonValue& value, const char* key, const std::string& path, float& out)
{
    auto member = value.FindMember(key);
    if (member == value.MemberEnd())
        return true;
    if (!member->value.IsNumber() || !std::isfinite(member->value.GetDouble()))
        return fail(path, std::string("\"") + key + "\" is not a number");
    out = float(member->value.GetDouble());
    return true;
}

bool UILayoutBuilder::text(const JsonValue& value, const char* key, const std::string& path, std::string& out)
{
    auto member = value.FindMember(key);
    if (member == value.MemberEnd())
        return true;
    if (!member->value.IsString())
        return fail(path, std::string("\"") + key + "\" is not a text");
    out.assign(member->value.GetString(), member->value.GetStringLength());
    return true;
}

std::shared_ptr<const UIImage> UILayoutBuilder::image(const std::string& name, const std::string& path)
{
    // Names stay inside the layout's folder.
    const std::filesystem::path relative(name);
    bool inside = !name.empty() && relative.is_relative();
    for (const auto& part : relative)
        inside = inside && part != "..";
    if (!inside) {
        fail(path, "image \"" + name + "\" is not a name in the bundle");
        return nullptr;
    }
    auto loaded = UIImage::imageNamed(name, m_folder);
    if (!loaded)
        fail(path, "no image \"" + name + "\"");
    return loaded;
}

bool UILayoutBuilder::apply(const JsonValue& value, UIView& view, const std::string& path)
{
    auto frame = value.FindMember("frame");
    if (frame != value.MemberEnd()) {
        const JsonValue& f = frame->value;
        if (!f.IsArray() || f.Size() != 4)
            return fail(path, "\"frame\" is not [x, y, width, height]");
        float parts[4];
        for (rapidjson::SizeType i = 0; i < 4; ++i) {
            if (!f[i].IsNumber() || !std::isfinite(f[i].GetDouble()))
                return fail(path, "\"frame\" is not [x, y, width, height]");
            parts[i] = float(f[i].GetDouble());
        }
        view.setFrame({ parts[0], parts[1], parts[2], parts[3] });
    }
    std::string identifier;
    float tag = 0;
    float alpha = 1;
    UIColor background = view.backgroundColor();
    CALayerStyle style = view.layer();
    if (!text(value, "id", path, identifier) || !number(value, "tag", path, tag) || !number(value, "alpha", path, alpha)
        || !color(value, "backgroundColor", path, background)
        || !number(value, "cornerRadius", path, style.cornerRadius)
        || !number(value, "borderWidth", path, style.borderWidth)
        || !color(value, "borderColor", path, style.borderColor))
        return false;
    if (auto clips = value.FindMember("clipsToBounds"); clips != value.MemberEnd()) {
        if (!clips->value.IsBool())
            return fail(path, "\"clipsToBounds\" is not true or false");
        style.masksToBounds = clips->value.GetBool();
    }
    if (auto hidden = value.FindMember("hidden"); hidden != value.MemberEnd()) {
        if (!hidden->value.IsBool())
            return fail(path, "\"hidden\" is not true or false");
        view.setHidden(hidden->value.GetBool());
    }
    view.setIdentifier(identifier);
    view.setTag(int64_t(tag));
    view.setAlpha(alpha);
    view.setBackgroundColor(background);
    view.setLayer(style);

    float fontSize = 0;
    bool bold = false;
    if (!number(value, "fontSize", path, fontSize))
        return false;
    if (auto b = value.FindMember("bold"); b != value.MemberEnd()) {
        if (!b->value.IsBool())
            return fail(path, "\"bold\" is not true or false");
        bold = b->value.GetBool();
    }
    const UIFont font = bold ? UIFont::boldSystemFontOfSize(fontSize > 0 ? fontSize : 17)
                             : UIFont::systemFontOfSize(fontSize > 0 ? fontSize : 17);
    std::string alignment;
    if (!text(value, "textAlignment", path, alignment))
        return false;
    NSTextAlignment align = NSTextAlignment::Left;
    if (alignment == "center")
        align = NSTextAlignment::Center;
    else if (alignment == "right")
        align = NSTextAlignment::Right;
    else if (!alignment.empty() && alignment != "left")
        return fail(path, "\"textAlignment\" is not \"left\", \"center\" or \"right\"");

    if (auto* label = dynamic_cast<UILabel*>(&view)) {
        std::string content;
        UIColor textColor = label->textColor();
        float lines = float(label->numberOfLines());
        if (!text(value, "text", path, content) || !color(value, "textColor", path, textColor)
            || !number(value, "lines", path, lines))
            return false;
        label->setFont(font);
        label->setTextAlignment(align);
        label->setNumberOfLines(int32_t(lines));
        label->setTextColor(textColor);
        label->setText(content);
    } else if (auto* field = dynamic_cast<UITextField*>(&view)) {
        std::string content;
        std::string placeholder;
        UIColor textColor = field->textColor();
        if (!text(value, "text", path, content) || !text(value, "placeholder", path, placeholder)
            || !color(value, "textColor", path, textColor))
            return false;
        if (auto secure = value.FindMember("secure"); secure != value.MemberEnd()) {
            if (!secure->value.IsBool())
                return fail(path, "\"secure\" is not true or false");
            field->setSecureTextEntry(secure->value.GetBool());
        }
        field->setFont(font);
        field->setTextAlignment(align);
        field->setTextColor(textColor);
        field->setPlaceholder(placeholder);
        field->setText(content);
    } else if (auto* button = dynamic_cast<UIButton*>(&view)) {
        std::string title;
        std::string imageName;
        std::string backgroundName;
        UIColor titleColor = button->titleColor();
        if (!text(value, "title", path, title) || !color(value, "titleColor", path, titleColor)
            || !text(value, "image", path, imageName) || !text(value, "backgroundImage", path, backgroundName))
            return false;
        button->setTitle(title);
        button->setTitleColor(titleColor);
        button->setTitleFont(font);
        if (!imageName.empty()) {
            auto picture = image(imageName, path);
            if (!picture)
                return false;
            button->setImageForState(std::move(picture), UIControlStateNormal);
        }
        if (!backgroundName.empty()) {
            auto picture = image(backgroundName, path);
            if (!picture)
                return false;
            button->setBackgroundImageForState(std::move(picture), UIControlStateNormal);
        }
    } else if (auto* imageView = dynamic_cast<UIImageView*>(&view)) {
        std::string imageName;
        std::string mode;
        if (!text(value, "image", path, imageName) || !text(value, "contentMode", path, mode))
            return false;
        if (!imageName.empty()) {
            auto picture = image(imageName, path);
            if (!picture)
                return false;
            imageView->setImage(std::move(picture));
        }
        static const std::map<std::string, UIViewContentMode> modes { { "", UIViewContentMode::ScaleToFill },
            { "scaleToFill", UIViewContentMode::ScaleToFill }, { "aspectFit", UIViewContentMode::ScaleAspectFit },
            { "aspectFill", UIViewContentMode::ScaleAspectFill }, { "center", UIViewContentMode::Center } };
        auto found = modes.find(mode);
        if (found == modes.end())
            return fail(
                path, "\"contentMode\" \"" + mode + "\" is not one of scaleToFill, aspectFit, aspectFill, center");
        imageView->setContentMode(found->second);
    }
    return true;
}

UIView* UILayoutBuilder::node(const JsonValue& value, const std::string& path, UIView* parent)
{
    if (!value.IsObject()) {
        fail(path, "a node is not an object");
        return nullptr;
    }
    std::string className;
    std::string identifier;
    text(value, "id", path, identifier);
    const std::string named = path + (identifier.empty() ? "" : " (\"" + identifier + "\")");
    if (!text(value, "class", named, className) || !m_error.empty())
        return nullptr;
    if (className.empty()) {
        fail(named, "no \"class\"");
        return nullptr;
    }
    std::unique_ptr<UIView> made = UIViewClassRegistry::shared().make(className);
    if (!made) {
        fail(named, "unknown class \"" + className + "\"");
        return nullptr;
    }
    UIView* view = made.get();
    m_layout->m_views.push_back(std::move(made));
    if (parent)
        parent->addSubview(view);
    if (!apply(value, *view, named + " " + className))
        return nullptr;
    const std::string where = named + " " + className;

    std::string outlet;
    std::string actionName;
    if (!text(value, "outlet", where, outlet) || !text(value, "action", where, actionName))
        return nullptr;
    if (!outlet.empty()) {
        if (!m_owner || !m_owner->hasOutlet(outlet)) {
            fail(where, "the owner has no outlet \"" + outlet + "\"");
            return nullptr;
        }
        m_outlets.push_back({ outlet, view });
    }
    if (!actionName.empty()) {
        auto* button = dynamic_cast<UIButton*>(view);
        if (!button) {
            fail(where, "an action on a view that is no button");
            return nullptr;
        }
        std::function<void(UIButton&)> action = m_owner ? m_owner->action(actionName) : nullptr;
        if (!action) {
            fail(where, "the owner has no action \"" + actionName + "\"");
            return nullptr;
        }
        m_actions.push_back({ button, std::move(action) });
    }
    if (auto constraints = value.FindMember("constraints"); constraints != value.MemberEnd()) {
        if (!constraints->value.IsArray()) {
            fail(where, "\"constraints\" is not a list");
            return nullptr;
        }
        static const std::map<std::string, UILayoutConstraint::Attribute> attributes {
            { "top", UILayoutConstraint::Attribute::Top }, { "left", UILayoutConstraint::Attribute::Left },
            { "bottom", UILayoutConstraint::Attribute::Bottom }, { "right", UILayoutConstraint::Attribute::Right },
            { "width", UILayoutConstraint::Attribute::Width }, { "height", UILayoutConstraint::Attribute::Height }
        };
        rapidjson::SizeType index = 0;
        for (const JsonValue& entry : constraints->value.GetArray()) {
            const std::string at = where + " constraints[" + std::to_string(index++) + "]";
            std::string attribute;
            std::string constraintOutlet;
            std::string sibling;
            auto constraint = std::make_unique<UILayoutConstraint>();
            if (!entry.IsObject()) {
                fail(at, "a constraint is not an object");
                return nullptr;
            }
            if (!text(entry, "attribute", at, attribute) || !text(entry, "outlet", at, constraintOutlet)
                || !text(entry, "to", at, sibling) || !number(entry, "constant", at, constraint->constant))
                return nullptr;
            auto found = attributes.find(attribute);
            if (found == attributes.end()) {
                fail(at, "\"attribute\" \"" + attribute + "\" is not top, left, bottom, right, width or height");
                return nullptr;
            }
            if (!constraintOutlet.empty() && (!m_owner || !m_owner->hasConstraintOutlet(constraintOutlet))) {
                fail(at, "the owner has no constraint outlet \"" + constraintOutlet + "\"");
                return nullptr;
            }
            constraint->view = view;
            constraint->attribute = found->second;
            m_constraints.push_back({ constraint.get(), constraintOutlet, sibling, at });
            m_layout->m_constraints.push_back(std::move(constraint));
        }
    }
    if (auto subviews = value.FindMember("subviews"); subviews != value.MemberEnd()) {
        if (!subviews->value.IsArray()) {
            fail(where, "\"subviews\" is not a list");
            return nullptr;
        }
        rapidjson::SizeType index = 0;
        for (const JsonValue& child : subviews->value.GetArray()) {
            if (!node(child, path + ".subviews[" + std::to_string(index++) + "]", view))
                return nullptr;
        }
    }
    return view;
}

std::unique_ptr<UILayout> UILayoutBuilder::build(const JsonValue& views, const std::string& where, std::string& error)
{
    if (!views.IsArray()) {
        error = m_file + ": " + where + ": \"views\" is not a list";
        return nullptr;
    }
    rapidjson::SizeType index = 0;
    for (const JsonValue& value : views.GetArray()) {
        UIView* view = node(value, where + "[" + std::to_string(index++) + "]", nullptr);
        if (!view) {
            error = m_error;
            return nullptr;
        }
        // A screen drawn for a phone is laid out for any window.
        if (UIPageLayout::isDrawnForPhone(*view))
            UIPageLayout::followPhoneDesign(*view);
        m_layout->m_topLevel.push_back(view);
    }
    // A gap names a sibling by its identifier; it must be found before anything is wired.
    for (PendingConstraint& pending : m_constraints) {
        if (pending.sibling.empty())
            continue;
        UIView* super = pending.constraint->view->superview();
        UIView* sibling = super ? super->findViewByIdentifier(pending.sibling) : nullptr;
        if (!sibling || sibling == pending.constraint->view) {
            error = m_file + ": " + pending.path + ": no sibling \"" + pending.sibling + "\"";
            return nullptr;
        }
        pending.constraint->sibling = sibling;
    }
    // The whole file is sound: wire it.
    for (auto& [button, action] : m_actions)
        button->setTouchUpInside(std::move(action));
    for (const Binding& binding : m_outlets)
        m_owner->setOutlet(binding.outlet, *binding.view);
    for (const PendingConstraint& pending : m_constraints) {
        if (!pending.outlet.empty())
            m_owner->setConstraintOutlet(pending.outlet, *pending.constraint);
    }
    m_layout->applyConstraints();
    for (const auto& view : m_layout->m_views)
        view->awakeFromNib();
    return std::move(m_layout);
}

namespace {

std::optional<JsonDocument> readLayout(const std::filesystem::path& file, std::string& error)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = file.string() + ": no such layout file";
        return std::nullopt;
    }
    std::stringstream content;
    content << stream.rdbuf();
    std::string reason;
    auto document = parseJson(content.str(), JsonNumbers::AsNumbers, &reason);
    if (!document) {
        error = file.string() + ": not JSON: " + reason;
        return std::nullopt;
    }
    if (!document->IsObject()) {
        error = file.string() + ": the layout is not an object";
        return std::nullopt;
    }
    return document;
}

} // namespace

std::unique_ptr<UILayout> UILayout::loadNib(const std::filesystem::path& file, UILayoutOwner* owner, std::string& error)
{
    auto document = readLayout(file, error);
    if (!document)
        return nullptr;
    auto views = document->FindMember("views");
    if (views == document->MemberEnd()) {
        error = file.string() + ": no \"views\"";
        return nullptr;
    }
    return UILayoutBuilder(file.string(), file.parent_path(), owner).build(views->value, "views", error);
}

std::unique_ptr<UILayout> UILayout::loadScene(
    const std::filesystem::path& file, const std::string& identifier, UILayoutOwner* owner, std::string& error)
{
    auto document = readLayout(file, error);
    if (!document)
        return nullptr;
    auto scenes = document->FindMember("scenes");
    if (scenes == document->MemberEnd() || !scenes->value.IsObject()) {
        error = file.string() + ": no \"scenes\"";
        return nullptr;
    }
    auto scene = scenes->value.FindMember(identifier.c_str());
    if (scene == scenes->value.MemberEnd() || !scene->value.IsObject()) {
        error = file.string() + ": no scene \"" + identifier + "\"";
        return nullptr;
    }
    auto views = scene->value.FindMember("views");
    if (views == scene->value.MemberEnd()) {
        error = file.string() + ": scenes." + identifier + ": no \"views\"";
        return nullptr;
    }
    return UILayoutBuilder(file.string(), file.parent_path(), owner)
        .build(views->value, "scenes." + identifier + ".views", error);
}

} // namespace vorel
