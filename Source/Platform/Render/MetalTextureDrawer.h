#pragma once

#include "MetalDrawer.h"

#include <vector>

namespace render
{

// Textured quads, one draw call each. (x, y) is always the top-left corner
// of the quad's bounding box; turns of 90, 180 and 270 degrees are clockwise
// on screen and other angles draw unturned.
class MetalTextureDrawer : public MetalDrawer
{
public:
    MetalTextureDrawer();

    void clear() override;
    void addTexture (const MetalTexture* texture, int rotation, float x, float y, float scaleX, float scaleY) override;
    void render (RenderEncoder& encoder, const float viewportSize[2]) override;
    bool changedSinceShown() const override;
    void markShown() override;

    // Drops the quads that draw `texture` (it is being released).
    void removeQuadsUsing (const MetalTexture* texture);

    int quadCount() const { return (int) quads.size(); }
    const std::vector<TextureVertex>& getVertices() const { return vertices; }

private:
    std::vector<TextureVertex> vertices;
    std::vector<const MetalTexture*> quads;
    std::vector<TextureVertex> shownVertices;
    std::vector<const MetalTexture*> shownQuads;
};

} // namespace render
