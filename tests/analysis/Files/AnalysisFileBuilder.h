/*
 * Composes sections as big-endian byte vectors: the small put functions append to a buffer, the
 * section builders use them, and `file` joins sections behind a 28-byte header. A section starts
 * with a four-character tag, its header length and its total size. Some builders take a total from
 * the caller, which lets a test state a length that disagrees with the bytes. `writeFile` and
 * `readFile` carry the result to and from disk.
 */
#pragma once

// Builds analysis files byte by byte for the tests, independently of the
// writer under test, and a documents folder of the test's own.

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "support/TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace analysistest
{

using Bytes = std::vector<std::uint8_t>;

// High byte first, and bits above the low 16 are dropped: 0x1234 becomes 12 34.
inline void put16 (Bytes& b, std::uint32_t v) { b.push_back (static_cast<std::uint8_t> (v >> 8)); b.push_back (static_cast<std::uint8_t> (v)); }
inline void put32 (Bytes& b, std::uint32_t v) { put16 (b, v >> 16); put16 (b, v & 0xFFFF); }
inline void putTag (Bytes& b, const char* tag) { b.insert (b.end(), tag, tag + 4); }
inline void append (Bytes& b, const Bytes& more) { b.insert (b.end(), more.begin(), more.end()); }
inline std::uint32_t get32 (const Bytes& b, std::size_t at)
{
    // The bytes are widened before the shift because a byte promoted to int could overflow at <<
    // 24. The caller must make sure that four bytes exist from `at`.
    return (std::uint32_t { b[at] } << 24) | (std::uint32_t { b[at + 1] } << 16) | (std::uint32_t { b[at + 2] } << 8) | b[at + 3];
}

inline Bytes header (std::uint32_t fileLength)
{
    Bytes b;
    putTag (b, "QMAI");
    put32 (b, 28);
    put32 (b, fileLength);
    for (int v : { 0, 1, 1, 0, 1, 0 })
        put16 (b, static_cast<std::uint32_t> (v));
    put32 (b, 0);
    return b;
}

inline Bytes pathSection (const std::u16string& location)
{
    Bytes b;
    putTag (b, "QPTH");
    put32 (b, 16);
    // The length counts bytes and includes the 16-bit terminator: "/x" gives 2 * 3 = 6 and a
    // section of 22 bytes.
    const auto length = static_cast<std::uint32_t> (2 * (location.size() + 1));
    put32 (b, 16 + length);
    put16 (b, 0);
    put16 (b, length);
    for (auto unit : location)
        put16 (b, unit);
    put16 (b, 0);
    return b;
}

inline Bytes qvbr()
{
    Bytes b;
    putTag (b, "QVBR");
    put32 (b, 16);
    put32 (b, 1620);
    put32 (b, 0);
    // 16 bytes are written so far; 1604 more make up the stated 1620.
    b.resize (b.size() + 1604, 0);
    return b;
}

inline Bytes qqtz (std::uint32_t count, std::uint32_t total = 0)
{
    Bytes b;
    putTag (b, "QQTZ");
    put32 (b, 24);
    // A nonzero `total` is written as it is and the entries are left out, so `count` can promise
    // more than the section holds. Otherwise two entries give 24 + 16 = 40.
    put32 (b, total != 0 ? total : 24 + 8 * count);
    put16 (b, 0);
    put16 (b, 0);
    put16 (b, 8);
    put16 (b, 0);
    put32 (b, count);
    for (std::uint32_t i = 0; i < count && total == 0; ++i)
    {
        put16 (b, i % 4 + 1);
        put16 (b, 12800);
        put32 (b, 500 * i);
    }
    return b;
}

inline Bytes overview (const char* tag, std::uint32_t body)
{
    Bytes b;
    putTag (b, tag);
    put32 (b, 20);
    put32 (b, 20 + body);
    put16 (b, 0);
    put16 (b, body);
    put16 (b, 1);
    put16 (b, 0);
    b.resize (b.size() + body, 0x11);
    return b;
}

struct Cue
{
    std::uint32_t number = 0;
    std::uint32_t status = 0;
    std::uint32_t previous = 0xFFFF;
    std::uint32_t next = 0xFFFF;
    std::uint32_t inTime = 0;
    std::uint32_t total = 56;
};

inline Bytes qcpt (const Cue& cue)
{
    Bytes b;
    putTag (b, "QCPT");
    put32 (b, 28);
    // The entry is 56 bytes long as built. A larger total is padded with zeros at the end, while a
    // smaller one changes only this field.
    put32 (b, cue.total);
    put16 (b, 0);
    put16 (b, cue.number);
    put32 (b, cue.status);
    put16 (b, 1);
    put16 (b, 0);
    put16 (b, cue.previous);
    put16 (b, cue.next);
    b.push_back (1);
    b.push_back (0);
    put16 (b, 1000);
    put32 (b, cue.inTime);
    put32 (b, 0);
    for (int i = 0; i < 4; ++i)
        put32 (b, 0xFFFFFFFF);
    if (cue.total > 56)
        b.resize (b.size() + cue.total - 56, 0);
    return b;
}

inline Bytes qcob (std::uint32_t type, const std::vector<Cue>& cues, std::uint32_t first = 0xFFFF, std::uint32_t last = 0xFFFF)
{
    Bytes entries;
    for (const auto& cue : cues)
        append (entries, qcpt (cue));
    Bytes b;
    putTag (b, "QCOB");
    put32 (b, 24);
    // Uses the real size of the entries, even where a cue states another total. `first` and `last`
    // are written as given, not worked out from the cues.
    put32 (b, static_cast<std::uint32_t> (24 + entries.size()));
    put16 (b, 0);
    put16 (b, type);
    put16 (b, 0);
    put16 (b, static_cast<std::uint32_t> (cues.size()));
    put16 (b, first);
    put16 (b, last);
    append (b, entries);
    return b;
}

// A whole file from its sections after the header; the header's length
// field is the real size.
inline Bytes file (const std::vector<Bytes>& sections)
{
    Bytes body;
    for (const auto& s : sections)
        append (body, s);
    auto b = header (static_cast<std::uint32_t> (28 + body.size()));
    append (b, body);
    return b;
}

inline Bytes datFile (const std::u16string& location, const Bytes& hot, const Bytes& memory)
{
    return file ({ pathSection (location), qvbr(), qqtz (0), overview ("QWAV", 400), overview ("QWV2", 100), hot, memory });
}

inline void writeFile (const juce::File& target, const Bytes& bytes)
{
    target.getParentDirectory().createDirectory();
    target.replaceWithData (bytes.data(), bytes.size());
}

inline Bytes readFile (const juce::File& source)
{
    juce::MemoryBlock block;
    source.loadFileAsData (block);
    const auto* p = static_cast<const std::uint8_t*> (block.getData());
    // A file that cannot be read leaves the block empty, so the result is an empty vector.
    return Bytes (p, p + block.getSize());
}

// A documents folder of the test's own, set for the test's duration.
class DocumentsFixture
{
public:
    DocumentsFixture()
    {
        // Assigned here and not in an initialiser, because `temporary` is declared after
        // `documents` and is not built before it.
        documents = temporary.file ("Documents");
        documents.createDirectory();
        platform::DocumentsFolder::set (documents.getFullPathName());
    }
    // Runs before the members are destroyed, so the setting stops naming the temporary folder
    // while that folder still exists.
    ~DocumentsFixture() { platform::DocumentsFolder::set ({}); }

    juce::File documents;
    testkit::TemporaryFolder temporary;
};

} // namespace analysistest
