// Nodes of the kinds other parts of the display list build (graphics, mesh,
// text field, particles), reduced to recording the operations the command
// executor hands them, so that its decoding can be checked word by word.
#pragma once

#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/GraphicsOperations.h"
#include "rt2/render2d/displaylist/MeshOperations.h"
#include "rt2/render2d/displaylist/ParticleOperations.h"
#include "rt2/render2d/displaylist/TextFieldOperations.h"

#include <bit>
#include <sstream>
#include <string>
#include <vector>

namespace vorel::test {

// Turns each recorded operation into one line of text, name(arg,arg), so that a test can compare
// what a node received, and in which order, as plain strings. Each of the four node classes
// inherits the display node, one operations interface and this log, so a call made through the
// interface lands in the calls of that same node. Lists are flattened by joined into a single
// argument. The mesh node also keeps its vertices and bitmap data, because its interface asks
// about them later; the other nodes add no state beyond the log.
class CallLog {
public:
    // The stream keeps its default format: a bool is written as 1 or 0 and a float with up to six
    // significant digits, so floats that differ only beyond that give the same text. Strings go in
    // without quotes or escapes, so the text a,b logged by setText reads setText(a,b).
    template <typename... Args> void add(const char* name, const Args&... args)
    {
        std::ostringstream line;
        line << name << '(';
        // Empty until the first value has been written and a comma from then on, so 3 and true
        // give (3,1) with no leading comma.
        const char* separator = "";
        // With no arguments the fold below expands to nothing and put stays unused, hence the
        // attribute.
        [[maybe_unused]] auto put = [&](const auto& value) {
            line << separator << value;
            separator = ",";
        };
        (put(args), ...);
        line << ')';
        calls.push_back(line.str());
    }
    // Oldest call first. Nothing in these classes empties it, so a test interested only in later
    // calls has to clear it itself.
    std::vector<std::string> calls;
};

inline std::string joined(std::span<const float> values)
{
    std::ostringstream text;
    for (size_t i = 0; i < values.size(); ++i)
        text << (i ? " " : "") << values[i];
    return text.str();
}

class RecordingGraphicsNode final : public DisplayNode, public GraphicsOperations, public CallLog {
public:
    RecordingGraphicsNode()
        : DisplayNode(NodeType::Graphics)
    {
    }
    void setOwnerId(uint32_t ownerId) override { add("setOwnerId", ownerId); }
    void beginFill(uint32_t rgb, float alpha) override { add("beginFill", rgb, alpha); }
    void beginGradientFill(int32_t type, uint32_t stopCount, std::span<const uint32_t> data) override
    {
        // Of the data only the size and the two ends are logged: the first word read as the bits
        // of a float (0x3F800000 shows as 1), the last as an unsigned integer. Both reads need at
        // least one word in the span.
        add("beginGradientFill", type, stopCount, data.size(), std::bit_cast<float>(data[0]), data.back());
    }
    void endFill() override { add("endFill"); }
    void lineStyle(int32_t thickness, uint32_t rgb, float alpha) override { add("lineStyle", thickness, rgb, alpha); }
    void drawRect(float x, float y, float w, float h) override { add("drawRect", x, y, w, h); }
    void drawRoundRect(float x, float y, float w, float h, float ew, float eh) override
    {
        add("drawRoundRect", x, y, w, h, ew, eh);
    }
    void drawCircle(float x, float y, float r) override { add("drawCircle", x, y, r); }
    void drawEllipse(float x, float y, float w, float h) override { add("drawEllipse", x, y, w, h); }
    void moveTo(float x, float y) override { add("moveTo", x, y); }
    void lineTo(float x, float y) override { add("lineTo", x, y); }
    void curveTo(float cx, float cy, float x, float y) override { add("curveTo", cx, cy, x, y); }
    void cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) override
    {
        add("cubicCurveTo", c1x, c1y, c2x, c2y, x, y);
    }
    void drawArc(float x, float y, float r, float start, float end, bool anticlockwise) override
    {
        add("drawArc", x, y, r, start, end, anticlockwise);
    }
    void clear() override { add("clear"); }
    void disposeGraphicData() override { add("disposeGraphicData"); }
};

class RecordingMeshNode final : public DisplayNode, public MeshOperations, public CallLog {
public:
    RecordingMeshNode()
        : DisplayNode(NodeType::Mesh)
    {
    }
    void setVertices(std::span<const float> values) override
    {
        // The span only borrows the caller's floats, so they are copied here; meshVertices could
        // not hand them back from the log text.
        vertices.assign(values.begin(), values.end());
        add("setVertices", joined(values));
    }
    void setUVs(std::span<const float> values) override { add("setUVs", joined(values)); }
    void setIndices(std::span<const float> values) override { add("setIndices", joined(values)); }
    void setBitmapData(BitmapDataRefPtr data) override
    {
        // The move comes first, so the log line has to read the member and no longer the
        // parameter. A call without a record is logged with id 0.
        bitmapData = std::move(data);
        add("setBitmapData", bitmapData.record() ? bitmapData.record()->id() : 0);
    }
    // Only these two fields of the region reach the log; a difference in another field does not
    // show in calls.
    void setRegion(const TextureRegion& region) override { add("setRegion", region.bitmapX, region.rotated); }
    // A view into the member, not a copy: the next setVertices may reallocate the vector and leave
    // an earlier span dangling.
    std::span<const float> meshVertices() const override { return vertices; }
    // Follows the latest setBitmapData, so a call that brings no record turns this false again.
    bool hasBitmapDataRecord() const override { return bitmapData.record(); }

    std::vector<float> vertices;
    BitmapDataRefPtr bitmapData;
};

class RecordingParticleNode final : public DisplayNode, public ParticleOperations, public CallLog {
public:
    RecordingParticleNode()
        : DisplayNode(NodeType::ParticleSystem)
    {
    }
    void setParticleConfig(std::span<const float> values) override { add("setParticleConfig", joined(values)); }
    void startParticles() override { add("startParticles"); }
    void stopParticles(bool clear) override { add("stopParticles", clear); }
    void setBitmapData(BitmapDataRefPtr data) override
    {
        // Unlike the mesh node, this one does not store the reference; what remains after the call
        // is the logged id, or 0 without a record.
        add("setBitmapData", data.record() ? data.record()->id() : 0);
    }
    void setRegion(const TextureRegion& region) override { add("setRegion", region.bitmapX, region.rotated); }
};

class RecordingTextFieldNode final : public DisplayNode, public TextFieldOperations, public CallLog {
public:
    RecordingTextFieldNode()
        : DisplayNode(NodeType::TextField)
    {
    }
    void setFontSize(float v) override { add("setFontSize", v); }
    void setLineSpacing(int32_t v) override { add("setLineSpacing", v); }
    void setTextColor(uint32_t v) override { add("setTextColor", v); }
    void setTextFieldWidth(float v) override { add("setTextFieldWidth", v); }
    void setTextFieldHeight(float v) override { add("setTextFieldHeight", v); }
    // The characters are copied into the log line during the call, so the viewed string need not
    // outlive it.
    void setFontFamily(std::string_view v) override { add("setFontFamily", v); }
    void setTextAlign(int32_t v) override { add("setTextAlign", v); }
    void setVerticalAlign(int32_t v) override { add("setVerticalAlign", v); }
    void setText(std::string_view v) override { add("setText", v); }
    void setBold(bool v) override { add("setBold", v); }
    void setItalic(bool v) override { add("setItalic", v); }
    void setWordWrap(bool v) override { add("setWordWrap", v); }
    void setMaxChars(int32_t v) override { add("setMaxChars", v); }
    void setType(int32_t v) override { add("setType", v); }
    void setStrokeColor(uint32_t v) override { add("setStrokeColor", v); }
    void setStroke(float v) override { add("setStroke", v); }
    void setScrollV(int32_t v) override { add("setScrollV", v); }
    void setMultiline(bool v) override { add("setMultiline", v); }
    void setBorder(bool v) override { add("setBorder", v); }
    void setBorderColor(uint32_t v) override { add("setBorderColor", v); }
    void setBackground(bool v) override { add("setBackground", v); }
    void setBackgroundColor(uint32_t v) override { add("setBackgroundColor", v); }
    void setInputType(int32_t v) override { add("setInputType", v); }
    // Folds the whole list into one argument with a bracket per element. A styled element with
    // colour 255, size 12, bold, not underlined, font Arial and text Hi gives [255 12 1 0 'Arial'
    // 'Hi']; an unstyled one gives just ['Hi'].
    void setTextFlow(std::vector<TextFlowElement> elements) override
    {
        std::ostringstream text;
        for (const TextFlowElement& e : elements) {
            text << '[';
            if (e.styled)
                text << e.textColor << ' ' << e.size << ' ' << e.bold << ' ' << e.underline << " '" << e.fontFamily
                     << "' ";
            text << '\'' << e.text << "']";
        }
        // An empty list leaves the text empty and logs setTextFlow(), the same line a call without
        // arguments would give.
        add("setTextFlow", text.str());
    }
    void setIsTyping(bool v) override { add("setIsTyping", v); }
    void disposeTextData() override { add("disposeTextData"); }
};

} // namespace vorel::test
