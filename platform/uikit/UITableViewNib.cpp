/*
 * Wraps a layout file and an optional cell factory in one closure that the table is given for the
 * identifier. The file is loaded with each new cell as its owner, so a bad path is logged when a
 * cell is made, not at registration.
 */
#include "platform/uikit/UITableViewNib.h"

#include "platform/uikit/UILayout.h"
#include "rt2/base/Log.h"
#include "rt2/base/MainThread.h"

#include <memory>
#include <utility>

namespace vorel {

void registerNib(
    UITableView& table, std::filesystem::path file, std::string identifier, UITableView::CellFactory factory)
{
    VOREL_ASSERT_MAIN_THREAD();
    auto make = [file = std::move(file), identifier, factory = std::move(factory)] {
        std::unique_ptr<UITableViewCell> made = factory ? factory() : nullptr;
        if (!made)
            made = std::make_unique<UITableViewCell>();
        // Replaces whatever identifier the factory set, because a cell returns to the pool of its
        // own identifier.
        made->setReuseIdentifier(identifier);
        if (auto layout = UILayout::loadNib(file, made.get())) {
            made->adoptLayout(std::move(*layout));
            // The cell is the nib's owner object: it wakes once its outlets are set.
            made->awakeFromNib();
        } else {
            log(LogLevel::Error, "UITableView: the cell \"%s\" does not load: %s", identifier.c_str(),
                layout.status().message().c_str());
        }
        return made;
    };
    table.registerClass(std::move(identifier), std::move(make));
}

} // namespace vorel
