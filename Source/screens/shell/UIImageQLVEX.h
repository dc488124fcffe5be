#pragma once

#include "Source/Platform/UI/Image.h"

namespace shell
{

// Image utilities the screens share.
//
// Threads: the main thread (the image registry is not locked).
struct UIImageQLVEX
{
    // The named image; a null image for an empty or unknown name.
    static ui::Image checkImageName (const juce::String& name);
    // `image` drawn into pixels of width × height at scale 1.
    static ui::Image resizeImageToWidth (const ui::Image& image, double width, double height);
    // The named image drawn at alpha 0.3 into a transparent image of its
    // size at the screen's scale; a null image for an unknown name.
    static ui::Image createDisableImage (const juce::String& name);
};

} // namespace shell
