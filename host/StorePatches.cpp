// Cells are classified first, then the colours that fill the most cells are
// kept; a row of cells is cut into runs of one kind, and a run continues the
// patch above it when that patch spans the same columns, so a plain margin
// or background becomes a few tall patches. The cut runs only when the store
// changed.
#include "host/StorePatches.h"

#include <algorithm>

namespace vorel {

namespace {

const uint32_t* rowOf(const uint8_t* pixels, int stride, int y)
{
    return reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(stride));
}

struct Cell {
    bool sampled { false };
    uint32_t colour { 0 };
};

bool sameKind(const Cell& a, const Cell& b)
{
    return a.sampled == b.sampled && (a.sampled || a.colour == b.colour);
}

Cell classify(const uint8_t* pixels, int stride, PixelBand cell)
{
    const uint32_t colour = rowOf(pixels, stride, cell.top)[cell.left];
    for (int y = cell.top; y < cell.bottom; ++y) {
        const uint32_t* row = rowOf(pixels, stride, y);
        if (std::any_of(row + cell.left, row + cell.right, [colour](uint32_t pixel) { return pixel != colour; }))
            return { true, 0 };
    }
    return { false, colour };
}

bool isClear(const Cell& cell)
{
    return !cell.sampled && cell.colour == 0;
}

// Cells of colours beyond the most used ones are sampled.
void keepCommonColours(std::vector<Cell>& cells)
{
    std::vector<std::pair<uint32_t, int>> counts;
    for (const Cell& cell : cells) {
        if (cell.sampled || isClear(cell))
            continue;
        auto counted
            = std::find_if(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == cell.colour; });
        if (counted == counts.end())
            counts.emplace_back(cell.colour, 1);
        else
            ++counted->second;
    }
    if (counts.size() <= size_t(storePatchColours))
        return;
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    counts.resize(size_t(storePatchColours));
    for (Cell& cell : cells) {
        if (cell.sampled || isClear(cell))
            continue;
        if (std::none_of(counts.begin(), counts.end(), [&](const auto& entry) { return entry.first == cell.colour; }))
            cell = { true, 0 };
    }
}

} // namespace

void cutStorePatches(const uint8_t* pixels, int stride, PixelBand part, std::vector<StorePatch>& patches)
{
    if (!pixels || part.isEmpty())
        return;
    const int columns = (part.right - part.left + storePatchCell - 1) / storePatchCell;
    const int rows = (part.bottom - part.top + storePatchCell - 1) / storePatchCell;
    const auto edgeX = [&](int column) { return std::min(part.left + column * storePatchCell, part.right); };
    const auto edgeY = [&](int row) { return std::min(part.top + row * storePatchCell, part.bottom); };
    std::vector<Cell> cells(size_t(columns) * size_t(rows));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            cells[size_t(row) * size_t(columns) + size_t(column)]
                = classify(pixels, stride, { edgeX(column), edgeY(row), edgeX(column + 1), edgeY(row + 1) });
    }
    keepCommonColours(cells);

    // Patches whose bottom is the top of the row being cut.
    std::vector<size_t> open;
    std::vector<size_t> nextOpen;
    for (int row = 0; row < rows; ++row) {
        const Cell* line = &cells[size_t(row) * size_t(columns)];
        nextOpen.clear();
        for (int column = 0; column < columns;) {
            const Cell& kind = line[column];
            int end = column + 1;
            while (end < columns && sameKind(line[end], kind))
                ++end;
            if (!isClear(kind)) {
                const PixelBand area { edgeX(column), edgeY(row), edgeX(end), edgeY(row + 1) };
                auto above = std::find_if(open.begin(), open.end(), [&](size_t index) {
                    const StorePatch& patch = patches[index];
                    return patch.area.left == area.left && patch.area.right == area.right
                        && patch.sampled == kind.sampled && (kind.sampled || patch.colour == kind.colour);
                });
                if (above != open.end()) {
                    patches[*above].area.bottom = area.bottom;
                    nextOpen.push_back(*above);
                } else {
                    nextOpen.push_back(patches.size());
                    patches.push_back({ area, kind.sampled, kind.colour });
                }
            }
            column = end;
        }
        std::swap(open, nextOpen);
    }
}

} // namespace vorel
