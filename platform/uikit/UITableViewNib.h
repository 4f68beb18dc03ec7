// Table cells made from layout files: the layout file's views fill a new
// cell's content view, and the cell is the file's owner.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UITableView.h"

#include <filesystem>
#include <string>

namespace vorel {

// Cells of `identifier` in `table` come from the layout file `file` (its last
// top-level view fills the cell's content view), made by `factory` (a plain
// cell when none) and wired to the cell as owner, which then wakes
// (awakeFromNib()). A file that does not load leaves the cell as made (logged).
void registerNib(
    UITableView& table, std::filesystem::path file, std::string identifier, UITableView::CellFactory factory = nullptr);

} // namespace vorel
