#pragma once

#include "DrawColor.h"
#include "RenderEncoder.h"

#include <cstring>
#include <type_traits>
#include <vector>

namespace render
{

class MetalTexture;

// A batch of primitives that a MetalView draws each frame until cleared.
// The drawer's kind (pipeline, primitive, vertices and bytes per primitive)
// is fixed when it is made.
//
// Threads: the main thread.
class MetalDrawer
{
public:
    MetalDrawer (Pipeline pipeline, PrimitiveType type, int verticesPerPrimitive, int bytesPerPrimitive)
        : pipeline (pipeline), primitiveType (type), verticesPerPrimitive (verticesPerPrimitive), bytesPerPrimitive (bytesPerPrimitive)
    {
    }
    virtual ~MetalDrawer() = default;

    virtual void clear() = 0;
    virtual void addLine (float, float, const DrawColor&, float, float, const DrawColor&) {}
    virtual void addTriangle (float, float, const DrawColor&, float, float, const DrawColor&, float, float, const DrawColor&) {}
    virtual void addTexture (const MetalTexture*, int rotation, float x, float y, float scaleX, float scaleY)
    {
        (void) rotation; (void) x; (void) y; (void) scaleX; (void) scaleY;
    }
    virtual void render (RenderEncoder& encoder, const float viewportSize[2]) = 0;
    // Whether the drawer holds other primitives than when it was last marked
    // shown (byte for byte: vertices, colours and textures); markShown keeps
    // what it holds now.
    virtual bool changedSinceShown() const = 0;
    virtual void markShown() = 0;

    const Pipeline pipeline;
    const PrimitiveType primitiveType;
    const int verticesPerPrimitive;
    const int bytesPerPrimitive;

protected:
    // Whether two lists hold the same bytes (a float's sign and bits count).
    template <typename T>
    static bool sameBytes (const std::vector<T>& a, const std::vector<T>& b)
    {
        static_assert (std::is_trivially_copyable_v<T>);
        return a.size() == b.size() && (a.empty() || std::memcmp (a.data(), b.data(), a.size() * sizeof (T)) == 0);
    }
};

} // namespace render
