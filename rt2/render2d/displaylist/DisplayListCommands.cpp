// The command-buffer executor. Commands lie back to back with no length
// field, so each command's length follows from its id and operands; a count
// or string that reaches past the batch's end stops the batch before anything
// of that command is applied. Numbers are read in place by reinterpreting
// words; only strings and counted arrays are copied into the nodes.
#include "rt2/render2d/displaylist/DisplayListCommands.h"

#include "rt2/base/Log.h"
#include "rt2/render2d/displaylist/BitmapBatchNode.h"
#include "rt2/render2d/displaylist/BitmapNode.h"
#include "rt2/render2d/displaylist/ContainerNode.h"
#include "rt2/render2d/displaylist/DisplayListHolder.h"
#include "rt2/render2d/displaylist/FilterTable.h"
#include "rt2/render2d/displaylist/GraphicsOperations.h"
#include "rt2/render2d/displaylist/MeshOperations.h"
#include "rt2/render2d/displaylist/NodeTable.h"
#include "rt2/render2d/displaylist/ParticleOperations.h"
#include "rt2/render2d/displaylist/SpriteNode.h"
#include "rt2/render2d/displaylist/TextFieldOperations.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace vorel {

namespace {

// The operations of a kind's node, when the node is of that kind and its class
// implements them.
template <typename Operations> Operations* operationsOf(DisplayNode* node, NodeType type)
{
    return node && node->type() == type ? dynamic_cast<Operations*>(node) : nullptr;
}

// "Node with graphics": a graphics node, or the graphics node a sprite owns.
GraphicsOperations* graphicsOf(DisplayNode* node)
{
    if (node && node->type() == NodeType::Sprite)
        return dynamic_cast<GraphicsOperations*>(&static_cast<SpriteNode*>(node)->graphics());
    return operationsOf<GraphicsOperations>(node, NodeType::Graphics);
}

class CommandExecutor {
public:
    CommandExecutor(DisplayListHolder& holder, std::span<const uint32_t> words)
        : m_holder(holder)
        , m_words(words)
        , m_end(words.size() < 2 ? 0 : std::min<uint64_t>(words[1], words.size()))
    {
    }

    void run();

private:
    // Outcome of one command: its full length, or a reason to stop the batch.
    using Length = std::optional<uint64_t>;

    Length execute(int32_t command);
    Length textFieldProperty();
    Length gradientFill();
    Length uniformValues(int32_t command);
    Length filterData();

    uint64_t left() const { return m_end - m_position; }
    uint32_t word(uint64_t offset) const { return m_words[m_position + offset]; }
    int32_t i32(uint64_t offset) const { return int32_t(word(offset)); }
    float f32(uint64_t offset) const { return std::bit_cast<float>(word(offset)); }
    bool flag(uint64_t offset) const { return i32(offset) == 1; }
    // `count` f32 words copied out: the buffer holds words, and the nodes copy
    // the values anyway.
    std::span<const float> floats(uint64_t offset, uint64_t count)
    {
        m_floats.resize(size_t(count));
        std::memcpy(m_floats.data(), m_words.data() + m_position + offset, size_t(count) * sizeof(float));
        return m_floats;
    }
    std::vector<double> doubles(uint64_t offset, uint64_t count) const;
    DisplayRect rect(uint64_t offset) const
    {
        return { f32(offset), f32(offset + 1), f32(offset + 2), f32(offset + 3) };
    }
    DisplayNode* target() const { return NodeTable::find(i32(1)); }
    ContainerNode* containerTarget() const
    {
        DisplayNode* node = target();
        return node && node->isContainer() ? static_cast<ContainerNode*>(node) : nullptr;
    }

    // The total length of a command of `fixed` words followed by `count` items of
    // `itemWords` each, when it lies inside the batch; the count is script input.
    Length counted(int32_t command, uint64_t fixed, int32_t count, uint64_t itemWords) const;
    // The UTF-8 text starting at word `offset`, up to its NUL, which must lie
    // before word `limit` (relative to the command); `words` gets its length.
    std::optional<std::string_view> string(uint64_t offset, uint64_t limit, uint64_t& words) const;
    Length pastEnd(int32_t command) const;

    DisplayListHolder& m_holder;
    std::span<const uint32_t> m_words;
    const uint64_t m_end;
    uint64_t m_position { 2 };
    std::vector<float> m_floats;
};

// Commands whose length is fixed, with that length (0: not a fixed command).
constexpr uint64_t fixedLength(int32_t command)
{
    switch (command) {
    case 140:
    case 142:
    case 148:
    case 149:
    case 154:
    case 165:
    case 172:
    case 177:
        return 2;
    case 2:
    case 5:
    case 101:
    case 102:
    case 103:
    case 104:
    case 105:
    case 106:
    case 107:
    case 108:
    case 114:
    case 115:
    case 116:
    case 117:
    case 118:
    case 126:
    case 131:
    case 135:
    case 137:
    case 150:
    case 168:
    case 169:
    case 170:
    case 176:
    case 178:
    case 179:
    case 180:
    case 903:
        return 3;
    case 3:
    case 4:
    case 152:
    case 160:
    case 161:
        return 4;
    case 155:
    case 158:
        return 5;
    case 124:
    case 127:
    case 128:
    case 136:
    case 156:
    case 159:
    case 162:
        return 6;
    case 125:
    case 157:
    case 163:
    case 164:
        return 8;
    case 167:
        return 13;
    default:
        return 0;
    }
}

void CommandExecutor::run()
{
    while (m_position < m_end) {
        const int32_t command = i32(0);
        Length length;
        if (const uint64_t fixed = fixedLength(command)) {
            length = fixed <= left() ? execute(command) : pastEnd(command);
        } else {
            switch (command) {
            case 134:
            case 144:
            case 145:
            case 146:
            case 151:
            case 153:
            case 166:
            case 171:
            case 173:
            case 174:
            case 175:
            case 901:
            case 904:
                // Each reads its count or kind word, which lies after the target.
                length = left() >= 3 ? execute(command) : pastEnd(command);
                break;
            default:
                log(LogLevel::Error, "undefined cmd id: %d \n", command);
                return;
            }
        }
        if (!length)
            return;
        m_position += *length;
    }
}

CommandExecutor::Length CommandExecutor::pastEnd(int32_t command) const
{
    log(LogLevel::Error, "display list command %d at word %llu runs past the end of the batch", command,
        static_cast<unsigned long long>(m_position));
    return std::nullopt;
}

CommandExecutor::Length CommandExecutor::counted(
    int32_t command, uint64_t fixed, int32_t count, uint64_t itemWords) const
{
    // Before: a negative count stepped the position backwards for ever, and a
    // large one read past the buffer. Now both stop the batch (pinned by
    // DisplayListCommands.CountedCommandsStopAtBadCounts).
    if (count < 0 || fixed > left() || uint64_t(count) * itemWords > left() - fixed)
        return pastEnd(command);
    return fixed + uint64_t(count) * itemWords;
}

std::optional<std::string_view> CommandExecutor::string(uint64_t offset, uint64_t limit, uint64_t& words) const
{
    if (offset >= limit)
        return std::nullopt;
    const char* begin = reinterpret_cast<const char*>(m_words.data() + m_position + offset);
    const size_t bytes = size_t(limit - offset) * 4;
    const void* nul = std::memchr(begin, 0, bytes);
    if (!nul)
        return std::nullopt;
    const size_t length = size_t(static_cast<const char*>(nul) - begin);
    words = length / 4 + 1;
    return std::string_view(begin, length);
}

std::vector<double> CommandExecutor::doubles(uint64_t offset, uint64_t count) const
{
    std::vector<double> values(count);
    std::memcpy(values.data(), m_words.data() + m_position + offset, count * sizeof(double));
    return values;
}

CommandExecutor::Length CommandExecutor::execute(int32_t command)
{
    switch (command) {
    case 2:
        if (ContainerNode* container = containerTarget()) {
            if (DisplayNode* child = NodeTable::find(i32(2)))
                container->removeChild(*child);
        }
        return 3;
    case 3:
        if (ContainerNode* container = containerTarget()) {
            if (DisplayNode* child = NodeTable::find(i32(2)))
                container->addChildAt(*child, i32(3));
        }
        return 4;
    case 4:
        if (ContainerNode* container = containerTarget())
            container->swapChild(i32(2), i32(3));
        return 4;
    case 5:
        if (ContainerNode* container = containerTarget())
            container->setChildrenSortMode(i32(2));
        return 3;
    case 177:
        if (ContainerNode* container = containerTarget())
            container->sortChildren();
        return 2;
    case 140:
        // Before: a node already queued for deletion was deleted again at the next
        // render, by then perhaps a newer node under the reused id. Now the queue
        // keeps it (pinned by DisplayListCommands.DeleteCommandLeavesQueuedNodes).
        if (!m_holder.pendingDeletions().hasNode(word(1)))
            m_holder.deleteNode(word(1));
        return 2;
    case 142:
        if (!m_holder.pendingDeletions().hasFilter(word(1)))
            FilterTable::deleteFilter(word(1));
        return 2;
    case 136:
        if (FilterRecord* filter = FilterTable::find(word(1)))
            filter->setPadding(f32(2), f32(3), f32(4), f32(5));
        return 6;
    case 172:
        m_holder.bitmapDataTable().dispose(word(1));
        return 2;
    case 166: {
        const int32_t kind = i32(2);
        const uint64_t length = kind == -1 ? 3 : 4;
        if (length > left())
            return pastEnd(command);
        if (BitmapDataRecord* record = m_holder.bitmapDataTable().find(i32(1)))
            record->setSource(kind, kind == -1 ? -1 : i32(3));
        return length;
    }
    case 173:
    case 175:
        return uniformValues(command);
    case 174:
        return filterData();
    case 134: {
        const Length length = counted(command, 3, i32(2), 1);
        if (length) {
            if (DisplayNode* node = target())
                node->setFilters({ m_words.data() + m_position + 3, size_t(*length - 3) });
        }
        return length;
    }
    case 144:
    case 145:
    case 146: {
        const Length length = counted(command, 3, i32(2), 1);
        if (length) {
            if (auto* mesh = operationsOf<MeshOperations>(target(), NodeType::Mesh)) {
                const std::span<const float> values = floats(3, *length - 3);
                if (command == 144)
                    mesh->setVertices(values);
                else if (command == 145)
                    mesh->setUVs(values);
                else
                    mesh->setIndices(values);
            }
        }
        return length;
    }
    case 151:
        return textFieldProperty();
    case 153:
        return gradientFill();
    case 171: {
        // Its count is the fourth word; only three are known to be there.
        if (left() < 4)
            return pastEnd(command);
        const Length length = counted(command, 4, i32(3), 10);
        if (length) {
            if (DisplayNode* node = target(); node && node->type() == NodeType::BitmapBatch)
                static_cast<BitmapBatchNode*>(node)->setDataToBitmapNode(
                    m_holder.bitmapDataTable().refOf(i32(2)), floats(4, *length - 4));
        }
        return length;
    }
    case 901:
    case 904: {
        const Length length = counted(command, 3, i32(2), 1);
        if (!length)
            return length;
        DisplayNode* node = target();
        if (node && node->type() != NodeType::ParticleSystem) {
            log(LogLevel::Error, "error: cmdbuffer mdIndex = %d error \n", command);
            return length;
        }
        if (auto* particles = operationsOf<ParticleOperations>(node, NodeType::ParticleSystem)) {
            particles->setParticleConfig(floats(3, *length - 3));
            if (command == 904)
                particles->startParticles();
        }
        return length;
    }
    case 903:
        if (auto* particles = operationsOf<ParticleOperations>(target(), NodeType::ParticleSystem))
            particles->stopParticles(flag(2));
        return 3;
    default:
        break;
    }

    // The remaining commands are fixed-length and name a node.
    DisplayNode* node = target();
    const uint64_t length = fixedLength(command);
    if (!node)
        return length;
    switch (command) {
    case 101:
        node->setX(f32(2));
        break;
    case 102:
        node->setY(f32(2));
        break;
    case 103:
        node->setRotation(f32(2));
        break;
    case 104:
        node->setScaleX(f32(2));
        break;
    case 105:
        node->setScaleY(f32(2));
        break;
    case 106:
        node->setSkewX(f32(2));
        break;
    case 107:
        node->setSkewY(f32(2));
        break;
    case 108:
        node->setAlpha(f32(2));
        break;
    case 114:
        node->setWidth(f32(2));
        break;
    case 115:
        node->setHeight(f32(2));
        break;
    case 116:
        node->setAnchorOffsetX(f32(2));
        break;
    case 117:
        node->setAnchorOffsetY(f32(2));
        break;
    case 118:
        node->setVisible(flag(2));
        break;
    case 125:
        node->setMatrix(f32(2), f32(3), f32(4), f32(5), f32(6), f32(7));
        break;
    case 126:
        node->setBlendMode(i32(2));
        break;
    case 127:
        node->setMaskRect(rect(2));
        break;
    case 128:
        node->setScrollRect(rect(2));
        break;
    case 131:
        node->setMask(i32(2));
        break;
    case 135:
        node->setCacheAsBitmap(flag(2));
        break;
    case 176:
        node->setZIndex(f32(2));
        break;
    case 178:
        node->setSortableChildren(flag(2));
        break;
    case 179:
        node->setTint(word(2));
        break;
    case 124:
        if (node->type() == NodeType::Bitmap)
            static_cast<BitmapNode*>(node)->setScale9Grid(rect(2));
        break;
    case 150:
        if (node->type() == NodeType::Bitmap)
            static_cast<BitmapNode*>(node)->setBitmapFillMode(i32(2));
        break;
    case 168:
        if (node->type() == NodeType::Bitmap)
            static_cast<BitmapNode*>(node)->setTexture(m_holder.bitmapDataTable().refOf(i32(2)));
        break;
    case 180:
        if (node->type() == NodeType::Bitmap)
            static_cast<BitmapNode*>(node)->setSmoothing(flag(2));
        else if (node->type() == NodeType::BitmapBatch)
            static_cast<BitmapBatchNode*>(node)->setSmoothing(flag(2));
        node->markDirty(false);
        break;
    case 167: {
        const TextureRegion region { f32(2), f32(3), f32(4), f32(5), f32(6), f32(7), f32(8), f32(9), f32(10), f32(11),
            i32(12) };
        if (node->type() == NodeType::Bitmap)
            static_cast<BitmapNode*>(node)->setRegion(region);
        else if (auto* mesh = operationsOf<MeshOperations>(node, NodeType::Mesh))
            mesh->setRegion(region);
        else if (auto* particles = operationsOf<ParticleOperations>(node, NodeType::ParticleSystem))
            particles->setRegion(region);
        break;
    }
    case 169:
        if (auto* mesh = operationsOf<MeshOperations>(node, NodeType::Mesh))
            mesh->setBitmapData(m_holder.bitmapDataTable().refOf(i32(2)));
        break;
    case 170:
        if (auto* particles = operationsOf<ParticleOperations>(node, NodeType::ParticleSystem))
            particles->setBitmapData(m_holder.bitmapDataTable().refOf(i32(2)));
        break;
    case 137:
        if (auto* text = operationsOf<TextFieldOperations>(node, NodeType::TextField))
            text->setIsTyping(flag(2));
        break;
    case 149:
        if (auto* text = operationsOf<TextFieldOperations>(node, NodeType::TextField))
            text->disposeTextData();
        break;
    default:
        if (GraphicsOperations* graphics = graphicsOf(node)) {
            switch (command) {
            case 148:
                graphics->disposeGraphicData();
                break;
            case 152:
                graphics->beginFill(word(2), f32(3));
                break;
            case 154:
                graphics->endFill();
                break;
            case 155:
                graphics->lineStyle(i32(2), word(3), f32(4));
                break;
            case 156:
                graphics->drawRect(f32(2), f32(3), f32(4), f32(5));
                break;
            case 157:
                graphics->drawRoundRect(f32(2), f32(3), f32(4), f32(5), f32(6), f32(7));
                break;
            case 158:
                graphics->drawCircle(f32(2), f32(3), f32(4));
                break;
            case 159:
                graphics->drawEllipse(f32(2), f32(3), f32(4), f32(5));
                break;
            case 160:
                graphics->moveTo(f32(2), f32(3));
                break;
            case 161:
                graphics->lineTo(f32(2), f32(3));
                break;
            case 162:
                graphics->curveTo(f32(2), f32(3), f32(4), f32(5));
                break;
            case 163:
                graphics->cubicCurveTo(f32(2), f32(3), f32(4), f32(5), f32(6), f32(7));
                break;
            case 164:
                graphics->drawArc(f32(2), f32(3), f32(4), f32(5), f32(6), flag(7));
                break;
            case 165:
                graphics->clear();
                break;
            default:
                break;
            }
        }
        break;
    }
    return length;
}

CommandExecutor::Length CommandExecutor::gradientFill()
{
    // 153: type, n, six matrix words, then n (ratio, colour) pairs.
    if (left() < 4)
        return pastEnd(153);
    const Length length = counted(153, 10, i32(3), 2);
    if (length) {
        if (GraphicsOperations* graphics = graphicsOf(target()))
            graphics->beginGradientFill(
                i32(2), uint32_t(i32(3)), { m_words.data() + m_position + 4, size_t(*length - 4) });
    }
    return length;
}

CommandExecutor::Length CommandExecutor::uniformValues(int32_t command)
{
    // 173: index, n, [pad], n doubles. 175: n, [pad], n doubles. A run of
    // doubles starts on an even word of the buffer.
    const uint64_t countOffset = command == 173 ? 3 : 2;
    if (left() <= countOffset)
        return pastEnd(command);
    const uint64_t firstValue = countOffset + 1;
    const uint64_t pad = (m_position + firstValue) % 2;
    const Length length = counted(command, firstValue + pad, i32(countOffset), 2);
    if (!length)
        return length;
    if (FilterRecord* filter = FilterTable::find(word(1))) {
        const std::vector<double> values = doubles(firstValue + pad, uint64_t(i32(countOffset)));
        if (command == 173)
            filter->setUniform(i32(2), values);
        else
            filter->setUniformValues(values);
    }
    return length;
}

CommandExecutor::Length CommandExecutor::filterData()
{
    // 174: type, then vertex source, fragment source and uniform names, each
    // up to its NUL; a string that does not end inside the batch stops it.
    uint64_t offset = 3;
    std::string_view texts[3];
    for (std::string_view& text : texts) {
        uint64_t words = 0;
        const std::optional<std::string_view> found = string(offset, left(), words);
        if (!found)
            return pastEnd(174);
        text = *found;
        offset += words;
    }
    if (FilterRecord* filter = FilterTable::find(word(1))) {
        filter->setFilterType(i32(2));
        filter->setFilterData(texts[0], texts[1], texts[2]);
    }
    return offset;
}

// Decodes a text flow from `words` (the property's payload). Returns nothing
// when an element or string does not fit inside the payload.
static std::optional<std::vector<TextFlowElement>> decodeTextFlow(std::span<const uint32_t> words)
{
    if (words.empty())
        return std::nullopt;
    const int32_t count = int32_t(words[0]);
    if (count < 0)
        return std::nullopt;
    uint64_t at = 1;
    auto readString = [&](std::string& out) {
        if (at >= words.size())
            return false;
        const char* begin = reinterpret_cast<const char*>(words.data() + at);
        const void* nul = std::memchr(begin, 0, (words.size() - at) * 4);
        if (!nul)
            return false;
        const size_t length = size_t(static_cast<const char*>(nul) - begin);
        out.assign(begin, length);
        at += length / 4 + 1;
        return true;
    };
    std::vector<TextFlowElement> elements;
    for (int32_t i = 0; i < count; ++i) {
        if (at >= words.size())
            return std::nullopt;
        TextFlowElement element;
        const int32_t tag = int32_t(words[at++]);
        if (tag == 1) {
            if (words.size() - at < 7)
                return std::nullopt;
            element.styled = true;
            element.textColor = int32_t(words[at]);
            element.strokeColor = int32_t(words[at + 1]);
            element.size = std::bit_cast<float>(words[at + 2]);
            element.stroke = std::bit_cast<float>(words[at + 3]);
            element.bold = int32_t(words[at + 4]);
            element.italic = int32_t(words[at + 5]);
            element.underline = int32_t(words[at + 6]) == 1;
            at += 7;
            if (!readString(element.fontFamily))
                return std::nullopt;
        } else if (tag != 0) {
            return std::nullopt;
        }
        if (!readString(element.text))
            return std::nullopt;
        elements.push_back(std::move(element));
    }
    return elements;
}

CommandExecutor::Length CommandExecutor::textFieldProperty()
{
    // 151: size s, property id, s payload words.
    if (left() < 4)
        return pastEnd(151);
    const Length length = counted(151, 4, i32(2), 1);
    if (!length)
        return length;
    auto* text = operationsOf<TextFieldOperations>(target(), NodeType::TextField);
    const uint64_t size = *length - 4;
    if (!text || size == 0)
        return length;
    const std::span<const uint32_t> payload { m_words.data() + m_position + 4, size_t(size) };
    const uint32_t value = payload[0];
    const float number = std::bit_cast<float>(value);
    const bool on = int32_t(value) == 1;
    auto payloadString = [&]() -> std::optional<std::string_view> {
        uint64_t words = 0;
        return string(4, 4 + size, words);
    };
    switch (i32(3)) {
    case 0:
        text->setFontSize(number);
        break;
    case 1:
        text->setLineSpacing(int32_t(value));
        break;
    case 2:
        text->setTextColor(value);
        break;
    case 3:
        text->setTextFieldWidth(number);
        break;
    case 4:
        text->setTextFieldHeight(number);
        break;
    case 7:
        if (auto family = payloadString())
            text->setFontFamily(*family);
        else
            log(LogLevel::Error, "display list text property 7: the font family does not end inside its size");
        break;
    case 8:
        text->setTextAlign(int32_t(value));
        break;
    case 9:
        text->setVerticalAlign(int32_t(value));
        break;
    case 10:
        if (auto string = payloadString())
            text->setText(*string);
        else
            log(LogLevel::Error, "display list text property 10: the text does not end inside its size");
        break;
    case 11:
        text->setBold(on);
        break;
    case 12:
        text->setItalic(on);
        break;
    case 13:
        text->setWordWrap(on);
        break;
    case 15:
        text->setMaxChars(int32_t(value));
        break;
    case 16:
        text->setType(int32_t(value));
        break;
    case 17:
        text->setStrokeColor(value);
        break;
    case 18:
        text->setStroke(number);
        break;
    case 19:
        text->setScrollV(int32_t(value));
        break;
    case 21:
        text->setMultiline(on);
        break;
    case 22:
        text->setBorder(on);
        break;
    case 23:
        text->setBorderColor(value);
        break;
    case 24:
        text->setBackground(on);
        break;
    case 25:
        text->setBackgroundColor(value);
        break;
    case 26:
        text->setInputType(int32_t(value));
        break;
    case 27:
        // Before: a text flow was decoded by its element count alone and could
        // read past its size word into the next commands. Now it stays inside
        // it (pinned by DisplayListCommands.TextFlowStaysInsideItsSize).
        if (auto elements = decodeTextFlow(payload))
            text->setTextFlow(std::move(*elements));
        else
            log(LogLevel::Error, "display list text flow does not fit its size of %llu words",
                static_cast<unsigned long long>(size));
        break;
    default:
        break;
    }
    return length;
}

} // namespace

void executeDisplayListCommands(DisplayListHolder& holder, std::span<const uint32_t> words)
{
    CommandExecutor(holder, words).run();
}

void executeDisplayListCommands(DisplayListHolder& holder, const void* bytes, uint64_t byteLength)
{
    const size_t wordCount = size_t(byteLength / 4);
    if (reinterpret_cast<uintptr_t>(bytes) % alignof(uint32_t) == 0) {
        executeDisplayListCommands(holder, { static_cast<const uint32_t*>(bytes), wordCount });
        return;
    }
    std::vector<uint32_t> words(wordCount);
    std::memcpy(words.data(), bytes, wordCount * 4);
    executeDisplayListCommands(holder, words);
}

} // namespace vorel
