// Replays a scene table (tests/rt2/render2d/vector-scene.json) onto a vector
// renderer: each step names a canvas operation and gives its arguments, with
// colours as "#rrggbbaa" and gradients as (kind, geometry, stops).
#pragma once

#include "rt2/base/Json.h"
#include "rt2/render2d/VectorRenderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vorel::test {

// Reads the whole table into one string before parsing. A file that cannot be opened leaves that
// string empty, so such a failure shows only in what parseJson returns for empty text; check the
// optional before using it.
inline std::optional<JsonDocument> loadVectorScene()
{
    std::ifstream in(VOREL_VECTOR_SCENE);
    std::stringstream text;
    text << in.rdbuf();
    return parseJson(text.str());
}

// Skips the leading '#' and reads the rest as one base-16 number, so "#ff000080" becomes
// 0xff000080, with red in the top byte and alpha in the lowest.
inline uint32_t sceneColor(const JsonValue& value)
{
    return uint32_t(std::strtoul(value.GetString() + 1, nullptr, 16));
}

inline void replayVectorScene(const JsonValue& steps, VectorRenderer& r)
{
    // Steps run strictly in table order, since renderer state and the current path carry over
    // between them. An unknown name records a test failure and the replay goes on with the next
    // step.
    for (const JsonValue& step : steps.GetArray()) {
        const std::string op = step[0].GetString();
        // Index 0 holds the operation name, so arguments count from 1.
        auto f = [&](unsigned i) { return step[i].GetFloat(); };
        if (op == "setFillColor")
            r.setFillColor(sceneColor(step[1]));
        else if (op == "setStrokeColor")
            r.setStrokeColor(sceneColor(step[1]));
        else if (op == "setFillPaint" || op == "setStrokePaint") {
            // Packed gradient: the geometry floats first, then an offset and a colour per stop.
            // Four geometry numbers and two stops make 16 + 16 = 32 bytes.
            std::vector<uint8_t> buffer;
            auto put = [&](const void* bytes) {
                const auto* b = static_cast<const uint8_t*>(bytes);
                // Copies exactly four bytes in host order, which fits both float and uint32_t; a
                // double passed here would be cut in half.
                buffer.insert(buffer.end(), b, b + 4);
            };
            for (const JsonValue& v : step[2].GetArray()) {
                const float value = v.GetFloat();
                put(&value);
            }
            for (const JsonValue& stop : step[3].GetArray()) {
                const float offset = stop[0].GetFloat();
                const uint32_t color = sceneColor(stop[1]);
                put(&offset);
                put(&color);
            }
            // Any kind other than "radial" is sent as 0.
            const int32_t type = std::string(step[1].GetString()) == "radial" ? 1 : 0;
            if (op == "setFillPaint")
                r.setFillPaint(type, buffer.data(), buffer.size());
            else
                r.setStrokePaint(type, buffer.data(), buffer.size());
        } else if (op == "setLineWidth")
            r.setLineWidth(f(1));
        else if (op == "setLineCap") {
            const std::string cap = step[1].GetString();
            // An unrecognised cap name falls back to 0, the same value as "butt" would give.
            r.setLineCap(cap == "round" ? 1 : cap == "square" ? 2 : 0);
        } else if (op == "setGlobalAlpha")
            r.setGlobalAlpha(f(1));
        else if (op == "fillRect")
            r.fillRect(f(1), f(2), f(3), f(4));
        else if (op == "clearRect")
            r.clearRect(f(1), f(2), f(3), f(4));
        else if (op == "rect")
            r.rect(f(1), f(2), f(3), f(4));
        else if (op == "beginPath")
            r.beginPath();
        else if (op == "moveTo")
            r.moveTo(f(1), f(2));
        else if (op == "lineTo")
            r.lineTo(f(1), f(2));
        else if (op == "arc")
            r.arc(step[6].GetBool(), f(1), f(2), f(3), f(4), f(5));
        else if (op == "fill")
            r.fill();
        else if (op == "stroke")
            r.stroke();
        else if (op == "clip")
            r.clip();
        else if (op == "save")
            r.save();
        else if (op == "restore")
            r.restore();
        else
            ADD_FAILURE() << "unknown scene step " << op;
    }
}

} // namespace vorel::test
