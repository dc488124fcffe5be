/*
 * Collects coloured vertices between clears and sends them to an encoder in batches small enough
 * for one upload each. It also tells whether the vertices differ from those last marked as shown.
 * Marking only raises a flag; the next clear or append then sets the shown vertices apart, so a
 * frame that isn't rebuilt costs no copy.
 */
#include "MetalArrayDrawer.h"

#include <algorithm>
#include <utility>

namespace render
{

MetalArrayDrawer* MetalArrayDrawer::lines() { return new MetalArrayDrawer (PrimitiveType::line, 2, 64); }
MetalArrayDrawer* MetalArrayDrawer::fills() { return new MetalArrayDrawer (PrimitiveType::triangle, 3, 42); }

MetalArrayDrawer::MetalArrayDrawer (PrimitiveType type, int perPrimitive, int perDrawCall)
    : MetalDrawer (Pipeline::array, type, perPrimitive, perPrimitive * (int) sizeof (ArrayVertex)),
      primitivesPerDrawCall (perDrawCall)
{
}

void MetalArrayDrawer::clear()
{
    count = 0;
    // The shown vertices move aside instead of being copied at markShown;
    // the buffer they leave is reused (capacity kept: steady rebuilds
    // allocate nothing).
    if (std::exchange (shownAreHeld, false))
        vertices.swap (shownVertices);
    // A second clear before the next markShown finds the flag down, so it leaves shownVertices
    // intact.
    vertices.clear();
}

void MetalArrayDrawer::append (float x, float y, const DrawColor& c)
{
    // Added to without a clear: the shown vertices are kept apart first.
    if (std::exchange (shownAreHeld, false))
        shownVertices = vertices;
    vertices.push_back ({ x, y, { 0.0f, 0.0f }, (float) c.r, (float) c.g, (float) c.b, (float) c.a });
}

void MetalArrayDrawer::addLine (float x0, float y0, const DrawColor& c0, float x1, float y1, const DrawColor& c1)
{
    append (x0, y0, c0);
    append (x1, y1, c1);
    // Counts primitives, not vertices; render multiplies by verticesPerPrimitive, so mixing lines
    // and triangles in one drawer would break its offsets.
    ++count;
}

void MetalArrayDrawer::addTriangle (float x0, float y0, const DrawColor& c0, float x1, float y1, const DrawColor& c1,
                                    float x2, float y2, const DrawColor& c2)
{
    append (x0, y0, c0);
    append (x1, y1, c1);
    append (x2, y2, c2);
    ++count;
}

void MetalArrayDrawer::render (RenderEncoder& encoder, const float viewportSize[2])
{
    if (count == 0)
        return;
    encoder.setPipeline (pipeline);
    for (int start = 0; start < count;)
    {
        // With 42 per call, 100 triangles go out as 42, 42 and 16.
        const int n = std::min (count - start, primitivesPerDrawCall);
        encoder.setVertexBytes (vertices.data() + (size_t) (start * verticesPerPrimitive),
                                (size_t) (n * bytesPerPrimitive), 0);
        encoder.setVertexBytes (viewportSize, 2 * sizeof (float), 1);
        // The vertex start stays 0 because each upload begins at its own batch.
        encoder.drawPrimitives (primitiveType, 0, n * verticesPerPrimitive);
        start += n;
    }
}

bool MetalArrayDrawer::changedSinceShown() const { return ! shownAreHeld && ! sameBytes (vertices, shownVertices); }

// Until the next clear or append, shownVertices is stale and must not be compared.
void MetalArrayDrawer::markShown() { shownAreHeld = true; }

} // namespace render
