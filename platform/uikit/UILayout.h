// UILayout: screens described in layout files, in place of storyboards and
// nibs: JSON in a resource bundle, one file per nib ({"views": [...]}) and
// one scene per storyboard identifier ({"scenes": {"<id>": {"views": [...]}}}).
// A node names its class (made through UIViewClassRegistry, which the SDK
// fills with its own classes), the properties its class's table declares
// (UIViewPropertyTable: frame, texts, colours, images from the layout file's
// own folder...), its subviews, the owner's outlet it fills, the owner's
// action its button runs, and constraint outlets: named constants that the
// layout pass applies as an edge, a size or a gap to a sibling. The owner's
// outlets and actions are those its table declares (UILayoutConnections).
//
// Loading is all or nothing: a missing or malformed file, an unknown class
// or property, a bad value, or an outlet or action the owner lacks (or an
// outlet of another class) is an error naming the file and the node, and
// then no view is made and no outlet is filled.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILayoutConnections.h"
#include "platform/uikit/UILayoutViews.h"
#include "platform/uikit/UIView.h"
#include "rt2/base/Status.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vorel {

class UIButton;

// A constant of a layout that the layout pass applies to its view.
struct UILayoutConstraint {
    enum class Attribute { Top, Left, Bottom, Right, Width, Height };
    UIView* view { nullptr };
    Attribute attribute { Attribute::Top };
    float constant { 0 };
    // A gap: measured from this sibling's far edge instead of the superview's.
    UIView* sibling { nullptr };

    // Moves or sizes the view by the constant.
    void apply() const;
};

class UILayout final : public UILayoutViews {
public:
    // The nib file `file`, wired to `owner` (none: the file may name no outlet or action).
    static Result<std::unique_ptr<UILayout>> loadNib(const std::filesystem::path& file, UILayoutOwner* owner);
    // The nib file `file` whose last top-level view owns the file's outlets
    // and actions, as a view made from its own file does; it must be a
    // UILayoutOwner and every outlet it declares must be filled.
    static Result<std::unique_ptr<UILayout>> loadViewNib(const std::filesystem::path& file);
    // The scene `identifier` of the storyboard file `file`.
    static Result<std::unique_ptr<UILayout>> loadScene(
        const std::filesystem::path& file, const std::string& identifier, UILayoutOwner* owner);

    ~UILayout() override;
    UILayout(const UILayout&) = delete;
    UILayout& operator=(const UILayout&) = delete;

    // The top-level views in file order; owned by the layout.
    const std::vector<UIView*>& topLevelViews() const { return m_topLevel; }
    UIView* lastTopLevelView() const override { return m_topLevel.empty() ? nullptr : m_topLevel.back(); }
    const std::vector<std::unique_ptr<UILayoutConstraint>>& constraints() const { return m_constraints; }
    // The layout pass: every constraint applied, in file order.
    void applyConstraints() const override;

private:
    UILayout() = default;
    friend class UILayoutBuilder;

    std::vector<std::unique_ptr<UIView>> m_views;
    std::vector<UIView*> m_topLevel;
    std::vector<std::unique_ptr<UILayoutConstraint>> m_constraints;
};

} // namespace vorel
