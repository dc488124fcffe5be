/*
 * Records what a drawer sends to the encoder without drawing anything. Pipeline, vertex bytes,
 * viewport and texture are sticky state, as on a real encoder: each setter overwrites the last
 * value, and a draw call snapshots the values in force.
 */
#pragma once

#include "RenderEncoder.h"

#include <cstring>
#include <vector>

namespace render
{

// Keeps every call a frame makes, for tests: draw calls with the vertex
// bytes they drew from, pipeline changes and textures.
class RecordingEncoder : public RenderEncoder
{
public:
    struct DrawCall
    {
        Pipeline pipeline;
        PrimitiveType type;
        int vertexCount;
        std::size_t vertexBytes;
        std::vector<unsigned char> bytes;
        float viewport[2];
        const MetalTexture* texture;
    };

    void setPipeline (Pipeline pipeline) override
    {
        current = pipeline;
        ++pipelineChanges;
    }
    // Index 0 replaces the pending vertices; index 1 counts as the viewport only at exactly two
    // floats. Other indices are dropped.
    void setVertexBytes (const void* bytes, std::size_t length, int index) override
    {
        if (index == 0)
            pending.assign (static_cast<const unsigned char*> (bytes), static_cast<const unsigned char*> (bytes) + length);
        else if (index == 1 && length == 2 * sizeof (float))
            std::memcpy (viewport, bytes, sizeof (viewport));
    }
    void setFragmentTexture (const MetalTexture* texture, int) override { currentTexture = texture; }
    void drawPrimitives (PrimitiveType type, int, int vertexCount) override
    {
        // The vertices are copied, since `pending` is overwritten by the next index 0 call. They
        // stay pending, so a second draw without new bytes records the same ones.
        calls.push_back ({ current, type, vertexCount, pending.size(), pending, { viewport[0], viewport[1] }, currentTexture });
    }

    std::vector<DrawCall> calls;
    int pipelineChanges = 0;

private:
    Pipeline current = Pipeline::array;
    std::vector<unsigned char> pending;
    float viewport[2] {};
    const MetalTexture* currentTexture = nullptr;
};

} // namespace render
