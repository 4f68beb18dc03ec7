// Filter padding, sources and the uniform-value layout that the script side
// writes: per uniform in name order a count n followed by n values.
#include "rt2/render2d/displaylist/FilterRecord.h"

#include "rt2/base/Log.h"

#include <algorithm>
#include <cmath>

namespace vorel {

void FilterRecord::setPadding(float top, float bottom, float left, float right)
{
    m_paddingTop = top;
    m_paddingBottom = bottom;
    m_paddingLeft = left;
    m_paddingRight = right;
    m_hasPadding = top != 0 || bottom != 0 || left != 0 || right != 0;
}

void FilterRecord::setFilterData(
    std::string_view vertexSource, std::string_view fragmentSource, std::string_view uniformNames)
{
    m_vertexSource = vertexSource;
    m_fragmentSource = fragmentSource;
    parseUniformNames(uniformNames);
}

void FilterRecord::parseUniformNames(std::string_view names)
{
    if (names.empty())
        return;
    m_uniformSlots.clear();
    m_uniformIndex.clear();
    // Each name ends at a space; text after the last space names nothing.
    for (size_t space = names.find(' '); space != std::string_view::npos; space = names.find(' ')) {
        m_uniformIndex[std::string(names.substr(0, space))] = uint32_t(m_uniformSlots.size());
        m_uniformSlots.push_back({});
        names.remove_prefix(space + 1);
    }
}

void FilterRecord::setUniformValues(std::span<const double> values)
{
    if (!m_values) {
        m_values = std::make_unique<double[]>(values.size());
        m_valueCount = int32_t(values.size());
    } else if (values.size() != size_t(m_valueCount)) {
        log(LogLevel::Error, "%s", "filter uniform data length error !");
        return;
    }
    std::copy(values.begin(), values.end(), m_values.get());
    computeUniformSlots();
}

void FilterRecord::computeUniformSlots()
{
    // The counts are script doubles: a negative, fractional-huge or non-finite
    // count would walk backwards for ever or past the array, so the walk ends
    // at the first count that does not fit in what is left (pinned by
    // DisplayListFilters.UniformSlotWalkStopsAtBadCounts).
    int64_t position = 0;
    for (UniformSlot& slot : m_uniformSlots) {
        if (position >= m_valueCount)
            break;
        const double count = m_values[position];
        if (!(count >= 0) || count > double(m_valueCount - position - 1))
            break;
        slot.offset = int32_t(position + 1);
        slot.count = int32_t(count);
        position += int64_t(slot.count) + 1;
    }
}

void FilterRecord::setUniform(int32_t index, std::span<const double> values)
{
    if (index < 0 || size_t(index) >= m_uniformSlots.size())
        return;
    const UniformSlot& slot = m_uniformSlots[index];
    if (size_t(slot.count) != values.size())
        return;
    if (slot.offset < 0 || int64_t(slot.offset) + slot.count > m_valueCount)
        return;
    std::copy(values.begin(), values.end(), m_values.get() + slot.offset);
}

} // namespace vorel
