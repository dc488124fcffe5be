#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testkit
{

// Reads an X window dump (what `xwd` writes) into an RGB image, by its
// header: the big-endian header gives the size, the bits per pixel and the
// row length (rows may be longer than their packed pixels), the pixel byte
// order and the colour masks; the colour map entries are skipped. TrueColor and DirectColor
// dumps of 24 or 32 bits per pixel only. An invalid image and `error` set on
// anything else.
struct XwdImage
{
    juce::Image image;
    int bitsPerPixel = 0, bytesPerLine = 0, depth = 0;
    juce::String error;
};

XwdImage readXwd (const juce::File& file);
XwdImage readXwd (const juce::MemoryBlock& data);

} // namespace testkit
