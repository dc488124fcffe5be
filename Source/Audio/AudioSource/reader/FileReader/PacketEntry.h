#pragma once

#include <cstdint>

namespace vqxfrm
{

// One compressed packet of a file, in file order, for the readers that decode
// packet by packet. 16 bytes.
struct PacketEntry
{
    std::int32_t byteOffset = 0;  // position of the packet's first byte in the file
    std::int32_t firstFrame = 0;  // where its decoded audio begins on the reader's timeline
    std::int32_t frames = 0;      // frames it decodes to (0 where a table does not record it)
    std::uint32_t byteSize : 31 = 0;
    std::uint32_t flag : 1 = 0;   // always 0
};

static_assert (sizeof (PacketEntry) == 16);

} // namespace vqxfrm
