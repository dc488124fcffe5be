#pragma once

#include "Source/Platform/UI/Image.h"

#include <array>
#include <optional>

namespace ui
{
class Label;
class View;
} // namespace ui

namespace waveform
{

// Image and label helpers shared by the screens: fitting an image into a
// size, cutting it to an ellipse, placeholder artwork, a monochrome copy of
// cover art and its dominant colour from a 16-colour palette, the slider
// base look, and fading or scrolling a title that is wider than its label.
// Images are drawn at the main screen's scale.
//
// Artwork with a zero side (as a track may carry) has no monochrome copy
// and no dominant colour; callers keep the deck's colour.
//
// Threads: the main thread only.
struct ImageMask
{
    static constexpr int paletteSize = 16;

    // The image itself when it fits the target both ways; otherwise the
    // image scaled so that its shorter side matches the target's same side
    // (the other side may exceed the target).
    static ui::Image imageResize (const ui::Image& image, ui::Size target);
    // The image (reduced to the size when larger) cut to the ellipse
    // inscribed in it: transparent outside.
    static ui::Image maskImage (const ui::Image& image, ui::Size size);
    // The mask picture: an opaque (2w − 1) × (2h − 1) magenta picture with an
    // ellipse of `colour` inset by one point.
    static ui::Image generateMaskImage (juce::Colour colour, ui::Size size);
    // A filled ellipse of `colour` with the logo drawn over the whole size.
    static ui::Image createNonCoverArtImage (juce::Colour colour, ui::Size size, const ui::Image& logo);
    // A luminance copy with a 200-point short side (scale 1); none for
    // artwork with a zero side.
    static std::optional<ui::Image> coverArtMonochrome (const ui::Image& image);
    // The palette colour most of the artwork's pixels are nearest to
    // (reduced to a 32-point short side first; black pixels do not count);
    // none for artwork with a zero side.
    static std::optional<juce::Colour> dominantColorExtraction (const ui::Image& image);
    // The index of the nearest palette entry (squared distance; the first of
    // equals; an exact match ends the search).
    static int colorDistanceJudge (double r, double g, double b);
    static std::array<float, paletteSize> coverArtColorRed();
    static std::array<float, paletteSize> coverArtColorGreen();
    static std::array<float, paletteSize> coverArtColorBlue();

    // Styles a view as a slider base; `usableHeight` is the deck screen's
    // usable screen height in points.
    static void sliderBaseColor (ui::View& view, double usableHeight);
    // Fades out the last 12 points of a label whose text does not fit; a
    // label whose text fits loses any earlier fade. Null is ignored.
    static void textGradation (ui::Label* label);
    // Scrolls a deck's title once across: `scroll` (holding the whole title
    // at its natural width) carries it off to the left while `label`
    // follows 50 points behind, both at 40 points a second, starting
    // `elapsed` seconds in. `storedTime` (the deck's stored scroll time) is
    // reset to 0 when the scroll ends, or grows by the time it ran when it
    // is interrupted (it must outlive the scroll: the deck screen keeps
    // it for the process). Returns the scroll's duration in seconds (0 when the
    // title fits and nothing scrolls).
    static double textRollGradation (ui::Label& label, ui::Label& scroll, double& storedTime, double elapsed);
};

} // namespace waveform
