// UILayoutViews: the views a layout file made (UILayout), as a view that
// keeps them sees them: the last top-level one, which it shows, and the
// layout pass that places them by the file's constraints.
// REQUIRES: main thread only.
#pragma once

namespace vorel {

class UIView;

class UILayoutViews {
public:
    virtual ~UILayoutViews() = default;
    // Null when the file made no view.
    virtual UIView* lastTopLevelView() const = 0;
    // Every constraint applied, in file order.
    virtual void applyConstraints() const = 0;
};

} // namespace vorel
