// The contact sheet of the SDK's screens: every screen of the catalogue,
// with the loopback platform API's seeded replies, drawn over a green game
// at each of the five window sizes; one PNG per size, the screens side by
// side and named, so that a person sees them all at once.
//   sdk_contact_sheet [output folder]   (default: "contact-sheet")
#include "platform/uikit/ViewTreeRenderer.h"
#include "tests/host/SdkScreenCatalog.h"

#include <algorithm>
#include <cairo.h>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

using namespace vorel;

namespace {

constexpr double thumbnail = 320; // the longer side of a screen on the sheet
constexpr int columns = 5;
constexpr double gap = 16;
constexpr double caption = 22;

// The surface is a plain pointer: copying a Shot adds no Cairo reference, and main destroys each
// surface once its sheet is written.
struct Shot {
    std::string name;
    cairo_surface_t* surface;
};

// What the windows show now, over the game's green, as a Cairo surface.
cairo_surface_t* shoot(CGSize size)
{
    const int width = int(size.width);
    const int height = int(size.height);
    // The buffer starts zeroed, so setting two bytes of four gives opaque green; 153 is 0.6 * 255,
    // the green of the host tests' game page.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i + 1] = 153;
        rgba[i + 3] = 255;
    }
    // Windows are drawn into the one buffer in list order, so a later window covers an earlier
    // one.
    for (UIWindow* window : UIApplication::sharedApplication().windows()) {
        if (!window->isHidden())
            drawViewTree(*window, 1, std::span<uint8_t>(rgba), width, height);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo wants a flush before its pixels are touched directly and mark_dirty afterwards, or it
    // may work from stale contents.
    cairo_surface_flush(surface);
    uint8_t* pixels = cairo_image_surface_get_data(surface);
    // Rows are stepped by Cairo's stride, which may be longer than width * 4.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            // RGB24 keeps red in bits 16 to 23 of a native 32-bit word, so the bytes are repacked
            // and alpha is dropped: the green becomes 0x009900.
            row[x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

bool writeSheet(const std::vector<Shot>& shots, CGSize size, const std::filesystem::path& file)
{
    // A 960x540 window gives 320 / 960 = 1/3: a 320x180 picture in a cell 336 wide and 180 + 22 +
    // 16 = 218 high.
    const double scale = thumbnail / std::max(size.width, size.height);
    const double cellWidth = size.width * scale + gap;
    const double cellHeight = size.height * scale + caption + gap;
    // Rounds up: 11 shots give (11 + 4) / 5 = 3 rows.
    const int rows = int((shots.size() + columns - 1) / columns);
    cairo_surface_t* sheet = cairo_image_surface_create(
        CAIRO_FORMAT_RGB24, int(gap + cellWidth * columns), int(gap + caption + cellHeight * rows));
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 14);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    const std::string title
        = "SDK screens in a " + std::to_string(int(size.width)) + " x " + std::to_string(int(size.height)) + " window";
    cairo_move_to(cr, gap, gap + 12);
    cairo_show_text(cr, title.c_str());
    for (size_t i = 0; i < shots.size(); ++i) {
        // Cells fill row by row: shot 7 goes to column 2, row 1, counted from zero.
        const double x = gap + cellWidth * double(i % columns);
        const double y = gap + caption + cellHeight * double(i / columns);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_move_to(cr, x, y + 14);
        cairo_show_text(cr, shots[i].name.c_str());
        // The saved state confines the shift and scale to the picture; the outline below is
        // measured in sheet pixels.
        cairo_save(cr);
        cairo_translate(cr, x, y + caption);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, shots[i].surface, 0, 0);
        // The filter belongs to the source pattern, so it has to follow the call that sets the
        // source.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        // Half a pixel out on each side, the 1-wide line runs just outside the picture and hides
        // none of it.
        cairo_rectangle(cr, x - 0.5, y + caption - 0.5, size.width * scale + 1, size.height * scale + 1);
        cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(sheet, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    return written;
}

} // namespace

// Each window size gets its own catalogue, shots and PNG; a sheet that fails is counted and the
// remaining sizes still run, with exit status 1 at the end.
int main(int argc, char** argv)
{
    const std::filesystem::path folder = argc > 1 ? argv[1] : "contact-sheet";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const CGSize size : test::SdkScreenCatalog::windowSizes()) {
        std::vector<Shot> shots;
        {
            // The catalogue lives only in this block; the shots hold copied pixels, so they
            // outlast its screens.
            test::SdkScreenCatalog catalog(VOREL_HOST_BUNDLE, size);
            for (const test::SdkScreenCatalog::Screen& screen : test::SdkScreenCatalog::screens()) {
                catalog.open(screen);
                // The shot is taken before the next open, since shoot draws whatever the windows
                // show at that moment.
                shots.push_back({ screen.name, shoot(size) });
            }
        }
        const std::filesystem::path file = folder
            / ("sdk-screens-" + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + ".png");
        if (writeSheet(shots, size, file)) {
            std::printf("%s\n", file.c_str());
        } else {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            ++failures;
        }
        for (Shot& shot : shots)
            cairo_surface_destroy(shot.surface);
    }
    return failures ? 1 : 0;
}
