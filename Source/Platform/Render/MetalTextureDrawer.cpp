/*
 * Holds textured quads in two parallel lists, four vertices and one texture pointer per quad, and
 * draws each quad with its own call. Quad i owns vertices i * 4 to i * 4 + 3, so every edit has to
 * change both lists together. The textures are not owned: removeQuadsUsing must run before one of
 * them is destroyed.
 */
#include "MetalTextureDrawer.h"

#include "MetalTexture.h"

namespace render
{

MetalTextureDrawer::MetalTextureDrawer()
    : MetalDrawer (Pipeline::texture, PrimitiveType::triangleStrip, 4, 4 * (int) sizeof (TextureVertex))
{
}

void MetalTextureDrawer::clear()
{
    vertices.clear();
    quads.clear();
}

void MetalTextureDrawer::addTexture (const MetalTexture* texture, int rotation, float x, float y, float scaleX, float scaleY)
{
    // The remainder keeps the sign, so -90 is lifted to 270, while 450 becomes 90.
    rotation %= 360;
    if (rotation < 0)
        rotation += 360;
    const float w = (float) texture->getWidth() * scaleX;
    const float h = (float) texture->getHeight() * scaleY;

    // Corners for texture coordinates (0, 0), (1, 0), (0, 1), (1, 1).
    juce::Point<float> corners[4];
    switch (rotation)
    {
        // The sides swap here: a 10 by 20 texture at (0, 0) covers 20 by 10, and its own top-left
        // corner lands at (20, 0).
        case 90: corners[0] = { x + h, y }; corners[1] = { x + h, y + w }; corners[2] = { x, y }; corners[3] = { x, y + w }; break;
        case 180: corners[0] = { x + w, y + h }; corners[1] = { x, y + h }; corners[2] = { x + w, y }; corners[3] = { x, y }; break;
        case 270: corners[0] = { x, y + w }; corners[1] = { x, y }; corners[2] = { x + h, y + w }; corners[3] = { x + h, y }; break;
        default: corners[0] = { x, y }; corners[1] = { x + w, y }; corners[2] = { x, y + h }; corners[3] = { x + w, y + h }; break;
    }
    const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
    for (int i = 0; i < 4; ++i)
        vertices.push_back ({ corners[i].x, corners[i].y, uv[i][0], uv[i][1] });
    quads.push_back (texture);
}

void MetalTextureDrawer::removeQuadsUsing (const MetalTexture* texture)
{
    // Walking from the back keeps the indices still to be visited valid after an erase.
    for (size_t i = quads.size(); i-- > 0;)
        if (quads[i] == texture)
        {
            quads.erase (quads.begin() + (long) i);
            vertices.erase (vertices.begin() + (long) (i * 4), vertices.begin() + (long) (i * 4 + 4));
        }
}

void MetalTextureDrawer::render (RenderEncoder& encoder, const float viewportSize[2])
{
    if (quads.empty())
        return;
    encoder.setPipeline (pipeline);
    for (size_t i = 0; i < quads.size(); ++i)
    {
        encoder.setVertexBytes (vertices.data() + i * 4, 4 * sizeof (TextureVertex), 0);
        encoder.setVertexBytes (viewportSize, 2 * sizeof (float), 1);
        encoder.setFragmentTexture (quads[i], 0);
        encoder.drawPrimitives (primitiveType, 0, 4);
    }
}

bool MetalTextureDrawer::changedSinceShown() const { return ! sameBytes (vertices, shownVertices) || quads != shownQuads; }

void MetalTextureDrawer::markShown()
{
    shownVertices = vertices;
    // The kept pointers are compared but not followed.
    shownQuads = quads;
}

} // namespace render
