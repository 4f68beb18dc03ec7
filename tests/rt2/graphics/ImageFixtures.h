// Small encoded images made by the tests themselves: a known RGBA pattern and its
// encodings as PNG, JPEG, BMP and GIF.
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorel::test {

// A w x h pattern of `channels` channels whose values differ from pixel to pixel.
inline std::vector<uint8_t> patternPixels(int w, int h, int channels)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * channels));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>((i * 37 + 11) & 0xff);
    return pixels;
}

inline void appendTo(void* context, void* data, int size)
{
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

inline std::string stbPng(const std::vector<uint8_t>& pixels, int w, int h, int channels)
{
    std::string out;
    stbi_write_png_to_func(appendTo, &out, w, h, channels, pixels.data(), w * channels);
    return out;
}

inline std::string stbJpeg(const std::vector<uint8_t>& pixels, int w, int h, int channels, int quality)
{
    std::string out;
    stbi_write_jpg_to_func(appendTo, &out, w, h, channels, pixels.data(), quality);
    return out;
}

inline std::string stbBmp(const std::vector<uint8_t>& pixels, int w, int h, int channels)
{
    std::string out;
    stbi_write_bmp_to_func(appendTo, &out, w, h, channels, pixels.data());
    return out;
}

// A GIF with a 4-colour palette and one index per pixel. The LZW stream restarts
// with a clear code every two pixels so that every code stays 3 bits wide.
inline std::string paletteGif(int w, int h, const uint8_t palette[4][3], const std::vector<uint8_t>& indices)
{
    std::string gif = "GIF89a";
    auto put16 = [&gif](int v) {
        gif += static_cast<char>(v & 0xff);
        gif += static_cast<char>((v >> 8) & 0xff);
    };
    put16(w);
    put16(h);
    gif += static_cast<char>(0x81); // global colour table of 4 entries
    gif += '\0';
    gif += '\0';
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            gif += static_cast<char>(palette[i][c]);
    gif += ',';
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    gif += '\0';
    gif += static_cast<char>(2); // minimum code size
    std::vector<int> codes;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            codes.push_back(4);
        codes.push_back(indices[i]);
    }
    codes.push_back(5);
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        bits |= static_cast<uint32_t>(code) << count;
        count += 3;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xff);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count)
        data += static_cast<char>(bits & 0xff);
    for (size_t at = 0; at < data.size(); at += 255) {
        size_t n = std::min<size_t>(255, data.size() - at);
        gif += static_cast<char>(n);
        gif += data.substr(at, n);
    }
    gif += '\0';
    gif += ';';
    return gif;
}

inline const uint8_t* bytesOf(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

} // namespace vorel::test
