/*
 * Converts between big-endian file bytes and native integers, and moves whole blocks between
 * streams, vectors and callers. The free functions index straight into the pointer they are given,
 * so the caller must make sure that enough bytes are there. Writer appends to a vector and Reader
 * pulls from a stream; both hold just a reference, so the vector or stream must outlive them.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Big-endian helpers of the analysis-file reader and writer.
namespace analyzer_::bigendian
{

inline std::uint16_t get16 (const std::uint8_t* p) noexcept
{
    // The bytes are promoted to int before the shift, so 0x12 and 0x34 give 0x1234 without losing
    // the high bits.
    return static_cast<std::uint16_t> ((p[0] << 8) | p[1]);
}

inline std::uint32_t get32 (const std::uint8_t* p) noexcept
{
    // Widening to unsigned first keeps a top byte of 0x80 or more from being shifted into the sign
    // bit of an int.
    return (static_cast<std::uint32_t> (p[0]) << 24) | (static_cast<std::uint32_t> (p[1]) << 16)
         | (static_cast<std::uint32_t> (p[2]) << 8) | p[3];
}

inline std::uint64_t get64 (const std::uint8_t* p) noexcept
{
    return (static_cast<std::uint64_t> (get32 (p)) << 32) | get32 (p + 4);
}

inline void set32 (std::uint8_t* p, std::uint32_t v) noexcept
{
    p[0] = static_cast<std::uint8_t> (v >> 24);
    p[1] = static_cast<std::uint8_t> (v >> 16);
    p[2] = static_cast<std::uint8_t> (v >> 8);
    p[3] = static_cast<std::uint8_t> (v);
}

inline void set16 (std::uint8_t* p, std::uint16_t v) noexcept
{
    p[0] = static_cast<std::uint8_t> (v >> 8);
    p[1] = static_cast<std::uint8_t> (v);
}

// Four ASCII bytes in reading order as one number ("QMAI" is 0x514D4149).
constexpr std::uint32_t tag (const char (&text)[5]) noexcept
{
    return (static_cast<std::uint32_t> (static_cast<unsigned char> (text[0])) << 24)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (text[1])) << 16)
         | (static_cast<std::uint32_t> (static_cast<unsigned char> (text[2])) << 8)
         | static_cast<std::uint32_t> (static_cast<unsigned char> (text[3]));
}

// Appends big-endian values to a growing file image.
class Writer
{
public:
    explicit Writer (std::vector<std::uint8_t>& out) : bytes (out) {}

    void u8 (std::uint8_t v) { bytes.push_back (v); }
    void u16 (std::uint16_t v) { bytes.push_back (static_cast<std::uint8_t> (v >> 8)); bytes.push_back (static_cast<std::uint8_t> (v)); }
    // Splitting into halves, high half first, gives the file order: 0x514D4149 is appended as 51
    // 4D 41 49.
    void u32 (std::uint32_t v) { u16 (static_cast<std::uint16_t> (v >> 16)); u16 (static_cast<std::uint16_t> (v)); }
    void u64 (std::uint64_t v) { u32 (static_cast<std::uint32_t> (v >> 32)); u32 (static_cast<std::uint32_t> (v)); }
    void raw (const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*> (data);
        bytes.insert (bytes.end(), p, p + size);
    }
    void zeros (std::size_t size) { bytes.insert (bytes.end(), size, 0); }
    std::size_t size() const noexcept { return bytes.size(); }

private:
    std::vector<std::uint8_t>& bytes;
};

// Reads a file front to back with every length checked against the bytes
// the file really holds (64-bit positions).
class Reader
{
public:
    // The length is taken once here, so later checks use this value even if the stream grows.
    explicit Reader (juce::InputStream& in) : stream (in), length (in.getTotalLength()) {}

    std::int64_t size() const noexcept { return length; }
    std::int64_t position() const noexcept { return stream.getPosition(); }
    std::int64_t remaining() const noexcept { return length - stream.getPosition(); }

    // Exactly n bytes, or false.
    bool read (void* dest, std::uint64_t n)
    {
        // Clamping at zero matters because a negative remainder cast to unsigned would pass as a
        // huge one.
        if (n > static_cast<std::uint64_t> (std::max<std::int64_t> (remaining(), 0)))
            return false;
        auto* p = static_cast<char*> (dest);
        while (n > 0)
        {
            // InputStream::read takes an int count, so large reads go in pieces of at most 1 MiB;
            // 2.5 MiB takes three passes.
            const auto chunk = static_cast<int> (std::min<std::uint64_t> (n, 1u << 20));
            if (stream.read (p, chunk) != chunk)
                return false;
            p += chunk;
            n -= static_cast<std::uint64_t> (chunk);
        }
        return true;
    }

    bool readInto (std::vector<std::uint8_t>& out, std::uint64_t n)
    {
        // Checked before the resize, so a length field larger than the rest of the file fails
        // without a huge allocation and leaves out unchanged.
        if (n > static_cast<std::uint64_t> (std::max<std::int64_t> (remaining(), 0)))
            return false;
        out.resize (static_cast<std::size_t> (n));
        return n == 0 || read (out.data(), n);
    }

    bool seek (std::int64_t to)
    {
        // The end position itself is allowed; a later read of one byte or more then fails.
        if (to < 0 || to > length)
            return false;
        return stream.setPosition (to);
    }

private:
    juce::InputStream& stream;
    std::int64_t length;
};

} // namespace analyzer_::bigendian
