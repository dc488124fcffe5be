#pragma once

// Pictures embedded in WAV files as taggers embed them: a PNG of one colour,
// and an "id3 " chunk of ID3v2.3 attached pictures appended to a WAV file.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace testkit
{
// A PNG of `w` x `h` pixels of one colour.
inline juce::MemoryBlock solidPng (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}
// An "id3 " chunk with one attached picture per entry (ID3v2.3 APIC
// frames, PNG), appended to the WAV file, whose RIFF size grows with it.
inline bool addPictures (const juce::File& wav, const std::vector<juce::MemoryBlock>& pictures)
{
    juce::MemoryOutputStream frames;
    char description = 'a';
    for (const auto& picture : pictures)
    {
        juce::MemoryOutputStream body;
        body.writeByte (0); // Latin-1 texts
        body.write ("image/png", 10);
        body.writeByte (3); // front cover
        body.writeByte (description++);
        body.writeByte (0);
        body.write (picture.getData(), picture.getSize());
        frames.write ("APIC", 4);
        frames.writeIntBigEndian ((int) body.getDataSize());
        frames.writeShort (0);
        frames.write (body.getData(), body.getDataSize());
    }
    juce::MemoryOutputStream tag;
    tag.write ("ID3", 3);
    tag.writeByte (3);
    tag.writeByte (0);
    tag.writeByte (0);
    const auto size = (std::uint32_t) frames.getDataSize();
    for (const int shift : { 21, 14, 7, 0 })
        tag.writeByte ((char) ((size >> shift) & 0x7f));
    tag.write (frames.getData(), frames.getDataSize());

    juce::MemoryBlock file;
    if (! wav.loadFileAsData (file))
        return false;
    juce::MemoryOutputStream out;
    out.write (file.getData(), file.getSize());
    out.write ("id3 ", 4);
    out.writeInt ((int) tag.getDataSize());
    out.write (tag.getData(), tag.getDataSize());
    if (tag.getDataSize() % 2 != 0)
        out.writeByte (0);
    auto whole = out.getMemoryBlock();
    const auto riff = (std::uint32_t) whole.getSize() - 8;
    whole.copyFrom (&riff, 4, 4);
    return wav.replaceWithData (whole.getData(), whole.getSize());
}
} // namespace testkit
