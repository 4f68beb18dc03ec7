// What both review lists (the game's reviews and one review's replies) share:
// the keys their requests start with and a cell showing its row's model.
// REQUIRES: the SDK's run-loop thread; the SDK started.
#pragma once

#include "plsdk/ucenter/PLPagedListVC.h"

namespace vorel {

// "appid", "gid", "username" and "cpsId" of the settings store.
JsonDocument pingListParameters();

// A cell of class `Cell` (PLPingCell or PLPingTwoCell) showing the model of
// its row in `list`'s models, liking and opening pages through `list`.
template <typename Cell, typename List> PLPagedListCell pingListCell(List* list)
{
    return PLPagedListCell::of<Cell>(UITableView::automaticDimension, [list](Cell& cell, size_t row) {
        if (row < list->models().size()) {
            cell.setModel(list->models()[row]);
            cell.setMyVC(list->weak_from_this());
        }
    });
}

} // namespace vorel
