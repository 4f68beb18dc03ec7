// UITableViewCell: one row of a table. Its content lies in contentView(),
// which fills the cell and cuts what it holds at the cell's bounds. A cell made from a layout file holds that layout:
// the file's last top-level view is placed in the content view, and the cell is the layout's owner (a cell class with
// outlets declares its own table). The table keeps every cell it makes and hands back a cell that left the view,
// by its reuse identifier, after prepareForReuse(). REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UILayoutConnections.h"
#include "platform/uikit/UILayoutViews.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

namespace vorel {

class UITableViewCell : public UIView, public UILayoutOwner {
public:
    explicit UITableViewCell(std::string reuseIdentifier = {});
    ~UITableViewCell() override;

    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(std::string identifier) { m_reuseIdentifier = std::move(identifier); }
    UIView& contentView() { return m_contentView; }

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) { m_selected = selected; }

    // The cell left the table's view and is about to be handed out again.
    virtual void prepareForReuse() { }

    // Takes `layout` (a UILayout) and shows its last top-level view in the
    // content view, where it fills the cell from its origin.
    void adoptLayout(std::unique_ptr<UILayoutViews> layout);
    UILayoutViews* layoutFile() const { return m_layout.get(); }

    // The height the content needs: the bottom of its lowest visible view
    // that holds no others (containers follow the cell's size).
    virtual float contentHeight();

    void setFrame(CGRect frame) override;

    // No outlets or actions unless a cell class brings them.
    const UILayoutConnectionTable& layoutConnections() const override;

private:
    std::string m_reuseIdentifier;
    UIView m_contentView;
    bool m_selected { false };
    std::unique_ptr<UILayoutViews> m_layout;
};

} // namespace vorel
