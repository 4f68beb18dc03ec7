// MeshNode: textured triangles: vertex positions, UVs and indices as the
// command buffer sent them, drawn with one region of one bitmap data. The
// render traversal asks for `prepareQuads` while `meshDirty` is set and draws
// each quad with the node's triangles. Main thread only.
#pragma once

#include "rt2/render2d/displaylist/BitmapDataRecord.h"
#include "rt2/render2d/displaylist/DisplayNode.h"
#include "rt2/render2d/displaylist/DrawQuad.h"
#include "rt2/render2d/displaylist/MeshOperations.h"
#include "rt2/render2d/displaylist/TextureRegion.h"

#include <vector>

namespace vorel {

class MeshNode final : public DisplayNode, public MeshOperations {
public:
    MeshNode();
    // Releases the bitmap data.
    ~MeshNode() override;

    // As for every node, then an armature parent measures its bounds again.
    void setMatrix(float a, float b, float c, float d, float tx, float ty) override;
    void setWidth(float width) override;
    void setHeight(float height) override;
    // The explicit size; when it is −1, the region's bitmap size with bitmap
    // data and 0 without. Never NaN or infinite.
    float getWidth() const override;
    float getHeight() const override;
    // 0, 0, getWidth(), getHeight().
    void measureContentBounds(DisplayRect& rect) override;

    // MeshOperations (commands 144, 145, 146, 169, 167).
    void setVertices(std::span<const float> values) override;
    void setUVs(std::span<const float> values) override;
    void setIndices(std::span<const float> values) override;
    void setBitmapData(BitmapDataRefPtr bitmapData) override;
    void setRegion(const TextureRegion& region) override { m_region = region; }
    std::span<const float> meshVertices() const override { return m_vertices; }
    bool hasBitmapDataRecord() const override { return m_bitmapData.record(); }

    // Rebuilds `quads`: one quad of the region, scaled to the node's size,
    // when the bitmap data has a record; then `meshDirty` is cleared. Without
    // a record there is no quad and `meshDirty` stays set.
    void prepareQuads();

    const std::vector<float>& vertices() const { return m_vertices; }
    const std::vector<float>& uvs() const { return m_uvs; }
    const std::vector<float>& indices() const { return m_indices; }
    const BitmapDataRefPtr& bitmapData() const { return m_bitmapData; }
    const TextureRegion& region() const { return m_region; }
    const std::vector<DrawQuad>& quads() const { return m_quads; }
    bool isMeshDirty() const { return m_meshDirty; }

private:
    void setList(std::vector<float>& list, std::span<const float> values);
    void markArmatureParent();

    std::vector<float> m_vertices;
    std::vector<float> m_uvs;
    std::vector<float> m_indices;
    BitmapDataRefPtr m_bitmapData;
    TextureRegion m_region;
    std::vector<DrawQuad> m_quads;
    bool m_meshDirty { true };
};

} // namespace vorel
