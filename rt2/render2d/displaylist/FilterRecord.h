// FilterRecord: one display-list filter (colour transform, blur, glow or a
// custom shader) with its padding and uniform values, named by its id in
// FilterTable. The render traversal reads it while drawing a node that names it.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorel {

namespace displaylist {
class ShaderProgram;
}

// What a filter record needs of the script object that made it.
class FilterOwner {
public:
    // The record was deleted by id; drop the pointer to it.
    virtual void forgetFilter() = 0;

protected:
    ~FilterOwner() = default;
};

class FilterRecord {
public:
    struct UniformSlot {
        int32_t offset { 0 };
        int32_t count { 0 };
    };

    explicit FilterRecord(FilterOwner* owner)
        : m_owner(owner)
    {
    }

    // hasPadding becomes whether any of the four is non-zero.
    void setPadding(float top, float bottom, float left, float right);
    // New sources, then the uniform names parsed (each name followed by one space).
    void setFilterData(std::string_view vertexSource, std::string_view fragmentSource, std::string_view uniformNames);
    void setFilterType(int32_t type) { m_filterType = type; }
    // All uniform values, laid out as (count, values...) per uniform. The first
    // call fixes valueCount; a later call with another count is logged and ignored.
    void setUniformValues(std::span<const double> values);
    // One uniform's values, when `index` names a slot of exactly `values.size()` values.
    void setUniform(int32_t index, std::span<const double> values);

    uint32_t id() const { return m_id; }
    FilterOwner* owner() const { return m_owner; }
    void setOwner(FilterOwner* owner) { m_owner = owner; }
    float paddingTop() const { return m_paddingTop; }
    float paddingBottom() const { return m_paddingBottom; }
    float paddingLeft() const { return m_paddingLeft; }
    float paddingRight() const { return m_paddingRight; }
    bool hasPadding() const { return m_hasPadding; }
    // 1 colour transform, 2 blur, 3 glow, 4 custom; 0 before any is set.
    int32_t filterType() const { return m_filterType; }
    const std::string& vertexSource() const { return m_vertexSource; }
    const std::string& fragmentSource() const { return m_fragmentSource; }
    // The program the renderer compiled for a custom filter; its cache owns it.
    displaylist::ShaderProgram* program() const { return m_program; }
    void setProgram(displaylist::ShaderProgram* program) { m_program = program; }
    std::span<const double> values() const { return { m_values.get(), size_t(m_valueCount) }; }
    int32_t valueCount() const { return m_valueCount; }
    const std::vector<UniformSlot>& uniformSlots() const { return m_uniformSlots; }
    const std::unordered_map<std::string, uint32_t>& uniformIndex() const { return m_uniformIndex; }

private:
    friend class FilterTable;

    void parseUniformNames(std::string_view names);
    void computeUniformSlots();

    uint32_t m_id { 0 };
    FilterOwner* m_owner;
    float m_paddingTop { 0 };
    float m_paddingBottom { 0 };
    float m_paddingLeft { 0 };
    float m_paddingRight { 0 };
    bool m_hasPadding { false };
    int32_t m_filterType { 0 };
    std::string m_vertexSource;
    std::string m_fragmentSource;
    displaylist::ShaderProgram* m_program { nullptr };
    std::unique_ptr<double[]> m_values;
    int32_t m_valueCount { 0 };
    std::vector<UniformSlot> m_uniformSlots;
    std::unordered_map<std::string, uint32_t> m_uniformIndex;
};

} // namespace vorel
