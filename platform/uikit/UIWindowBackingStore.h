// UIWindowBackingStore: the pixels of one window, or of any tree drawn with
// drawViewTree, drawn on Cairo: 4 bytes a
// pixel, premultiplied, in Cairo's ARGB32 order (blue, green, red, alpha in
// memory on little-endian machines), rows top-down. update() redraws only the
// part of the window its views marked since the last update, and tells which
// rows changed, so the host uploads no more than that; it also keeps the
// box of the pixels that hold anything, so the host composites no more than
// that.
// REQUIRES: main thread only.
#pragma once

#include "platform/uikit/UIView.h"

#include <cstdint>
#include <utility>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace vorel {

// A band of changed pixels: [left, right) × [top, bottom).
struct PixelBand {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
    bool isEmpty() const { return right <= left || bottom <= top; }
};

class UIWindowBackingStore final : public UIViewBackingStore {
public:
    UIWindowBackingStore() = default;
    ~UIWindowBackingStore() override;
    UIWindowBackingStore(const UIWindowBackingStore&) = delete;
    UIWindowBackingStore& operator=(const UIWindowBackingStore&) = delete;

    // The store `root` keeps of its tree, made on first use.
    static UIWindowBackingStore& of(UIView& root);

    // Brings the store up to date with the tree under `root` (a window),
    // laid out first, at `scale` pixels per point of its frame's size: a new
    // size or scale redraws everything, else only the root's dirty area.
    // Returns the pixels that changed (empty: none). A root without area, or
    // a scale that is not a positive number, leaves an empty store. A view
    // whose painting leaves Cairo in error is left out, with its subviews,
    // and everything else is painted (logged once a store).
    PixelBand update(UIView& root, float scale);
    // The same for the tree under `root` (not laid out) in a store of `width`
    // × `height` pixels, the root's origin at its top left: what lies
    // outside the store is not drawn. Sizes from 1 to 16384 pixels.
    PixelBand update(UIView& root, float scale, int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Bytes from one row to the next.
    int stride() const;
    // width() × height() pixels; null while the store is empty.
    const uint8_t* pixels() const;
    // The smallest box holding every pixel that is not fully transparent;
    // empty when there is none.
    PixelBand drawnArea() const;

private:
    PixelBand redraw(UIView& root, float scale, int width, int height);
    // Clears `band` and paints the tree there.
    void paintBand(UIView& root, float scale, PixelBand band);
    // Finds the drawn columns of the rows from `top` to `bottom`.
    void scanRows(int top, int bottom);

    cairo_surface_t* m_surface { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    float m_scale { 0 };
    // Per row: the first and one past the last column drawn (equal: none).
    std::vector<std::pair<int, int>> m_drawnColumns;
    bool m_faultReported { false };
};

} // namespace vorel
