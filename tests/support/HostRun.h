// Running the real vorel-host binary from a test, as tools/run.sh does, and
// reading back the screenshots it writes.
#pragma once

#include "tests/support/TempDir.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <png.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace vorel::test {

struct HostRun {
    int exitCode { -1 };
    std::string output; // stdout and stderr as they came; stdout alone with HostErrors::Apart
    std::string errors; // stderr, with HostErrors::Apart
};

// Whether a run's stderr is read with its stdout or apart from it.
enum class HostErrors { Mixed, Apart };

inline std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// A "memory.events" whose shortage counts never rise: a host that watches it
// gets no memory warning from the machine the tests run on, whose pressure
// would otherwise come and go with the load.
inline std::string quietMemoryEvents()
{
    static const TempDir folder;
    static const std::filesystem::path path = [] {
        const auto events = folder.path() / "memory.events";
        std::ofstream(events) << "high 0\nmax 0\noom 0\n";
        return events;
    }();
    return path.string();
}

// Runs the host with `arguments`, watching quietMemoryEvents() unless they
// name a memory source of their own.
inline HostRun runHost(
    const std::string& environment, const std::vector<std::string>& arguments, HostErrors errors = HostErrors::Mixed)
{
    // Sanitizer builds: the window's libraries keep a little for the process's life.
    std::string command = "LSAN_OPTIONS=suppressions=" + quoted(VOREL_LSAN_SUPPRESSIONS) + " " + environment + " "
        + quoted(VOREL_HOST_PATH);
    for (const auto& argument : arguments)
        command += " " + quoted(argument);
    if (std::find(arguments.begin(), arguments.end(), "--memory-events") == arguments.end())
        command += " --memory-events " + quoted(quietMemoryEvents());
    const TempDir errorsFolder;
    const auto errorsPath = errorsFolder.path() / "stderr.txt";
    command += errors == HostErrors::Apart ? " 2>" + quoted(errorsPath.string()) : std::string(" 2>&1");
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 256> buffer;
    while (size_t read = fread(buffer.data(), 1, buffer.size(), pipe))
        run.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (errors == HostErrors::Apart)
        run.errors = readFile(errorsPath);
    return run;
}

struct Screenshot {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> pixels;
};

inline std::optional<Screenshot> readPng(const std::filesystem::path& path)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    Screenshot image { int(png.width), int(png.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(png)) };
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
        return std::nullopt;
    return image;
}

struct PixelBox {
    int left;
    int top;
    int right;
    int bottom;
};

// The box around every pixel that differs from the one at (x, y); none when all are alike.
inline std::optional<PixelBox> boxOfPixelsUnlike(const Screenshot& image, int x, int y)
{
    const uint8_t* reference = &image.pixels[(size_t(y) * image.width + x) * 4];
    std::optional<PixelBox> box;
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const uint8_t* pixel = &image.pixels[(size_t(row) * image.width + column) * 4];
            if (std::equal(pixel, pixel + 4, reference))
                continue;
            if (!box)
                box = PixelBox { column, row, column, row };
            box->left = std::min(box->left, column);
            box->top = std::min(box->top, row);
            box->right = std::max(box->right, column);
            box->bottom = std::max(box->bottom, row);
        }
    }
    return box;
}

} // namespace vorel::test
