#pragma once

#include <cstddef>
#include <cstdint>

namespace render
{

class MetalTexture;

enum class PrimitiveType { line, triangle, triangleStrip };
enum class Pipeline { array, texture };

// Vertex records as the drawers hand them to an encoder. Positions are in
// drawable pixels, (0, 0) at the top-left, y down.
struct ArrayVertex
{
    float x, y;
    float unused[2];
    float r, g, b, a; // 0 to 255
};
static_assert (sizeof (ArrayVertex) == 32);

struct TextureVertex
{
    float x, y;
    float u, v;
};
static_assert (sizeof (TextureVertex) == 16);

// Where drawers send a frame: pipeline, inline vertex bytes (index 0: the
// vertices, index 1: the 8-byte viewport size), the quad's texture and draw
// calls. GraphicsEncoder draws with JUCE; RecordingEncoder keeps the calls.
//
// Threads: the main thread (whoever renders the frame).
class RenderEncoder
{
public:
    virtual ~RenderEncoder() = default;
    virtual void setPipeline (Pipeline pipeline) = 0;
    virtual void setVertexBytes (const void* bytes, std::size_t length, int index) = 0;
    virtual void setFragmentTexture (const MetalTexture* texture, int index) = 0;
    virtual void drawPrimitives (PrimitiveType type, int vertexStart, int vertexCount) = 0;
};

} // namespace render
