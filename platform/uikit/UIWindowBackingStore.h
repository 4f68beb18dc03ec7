// UIWindowBackingStore: the pixels of one window, drawn on Cairo: 4 bytes a
// pixel, premultiplied, in Cairo's ARGB32 order (blue, green, red, alpha in
// memory on little-endian machines), rows top-down. update() redraws only the
// part of the window its views marked since the last update, and tells which
// rows changed, so the host uploads and composites no more than that.
// REQUIRES: main thread only.
#pragma once

#include <cstdint>

typedef struct _cairo_surface cairo_surface_t;

namespace vorel {

class UIWindow;

// A band of changed pixels: [left, right) × [top, bottom).
struct PixelBand {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };
    bool isEmpty() const { return right <= left || bottom <= top; }
};

class UIWindowBackingStore {
public:
    UIWindowBackingStore() = default;
    ~UIWindowBackingStore();
    UIWindowBackingStore(const UIWindowBackingStore&) = delete;
    UIWindowBackingStore& operator=(const UIWindowBackingStore&) = delete;

    // Brings the store up to date with `window` at `scale` pixels per point:
    // a new size or scale redraws everything, else only the window's dirty
    // area. Returns the pixels that changed (empty: none). A window without
    // area, or a scale that is not a positive number, leaves an empty store.
    PixelBand update(UIWindow& window, float scale);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Bytes from one row to the next.
    int stride() const;
    // width() × height() pixels; null while the store is empty.
    const uint8_t* pixels() const;

private:
    cairo_surface_t* m_surface { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    float m_scale { 0 };
};

} // namespace vorel
