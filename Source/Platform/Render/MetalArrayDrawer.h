#pragma once

#include "MetalDrawer.h"

#include <vector>

namespace render
{

// Coloured lines (2 vertices each, 64 per draw call) or filled triangles
// (3 vertices each, 42 per draw call): every vertex upload stays within
// 4,096 bytes. A line drawer takes only lines, a fill drawer only triangles.
class MetalArrayDrawer : public MetalDrawer
{
public:
    static MetalArrayDrawer* lines();
    static MetalArrayDrawer* fills();

    MetalArrayDrawer (PrimitiveType type, int verticesPerPrimitive, int primitivesPerDrawCall);

    void clear() override;
    void addLine (float x0, float y0, const DrawColor& c0, float x1, float y1, const DrawColor& c1) override;
    void addTriangle (float x0, float y0, const DrawColor& c0, float x1, float y1, const DrawColor& c1,
                      float x2, float y2, const DrawColor& c2) override;
    void render (RenderEncoder& encoder, const float viewportSize[2]) override;
    bool changedSinceShown() const override;
    void markShown() override;

    int primitiveCount() const { return count; }
    const int primitivesPerDrawCall;

private:
    void append (float x, float y, const DrawColor& c);

    int count = 0;
    std::vector<ArrayVertex> vertices;
    // What the shown frame was drawn from: `vertices` themselves while
    // `shownAreHeld` (nothing cleared or added since markShown), else
    // `shownVertices`.
    std::vector<ArrayVertex> shownVertices;
    bool shownAreHeld = false;
};

} // namespace render
