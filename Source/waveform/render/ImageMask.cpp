/*
 * Draws artwork off-screen for the screens and dresses title labels; the functions keep no state
 * of their own and pass results back as new images or through the views they are given. The image
 * functions paint through ui::renderImage at the screen's scale, and maskImage first hands
 * oversized pictures to imageResize. The monochrome copy and the dominant colour start from the
 * same short-side reduction, and the colour is then chosen by letting each non-black pixel vote
 * for a palette entry. The two title functions share one width test and one fade mask, so a title
 * fades under the same condition under which it scrolls.
 */
#include "ImageMask.h"

#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <cmath>

namespace waveform
{

namespace
{
// The order matters: colorDistanceJudge returns positions in this table, and
// dominantColorExtraction expects the hues first and the two greys last. Adding or moving an entry
// means adjusting the constants below and paletteSize.
constexpr std::uint8_t kPalette[ImageMask::paletteSize][3] = {
    { 228, 60, 50 },   { 255, 109, 51 }, { 255, 159, 43 }, { 255, 224, 15 },  { 235, 255, 70 },  { 156, 255, 0 },
    { 13, 213, 13 },   { 0, 255, 146 },  { 123, 255, 244 }, { 27, 196, 252 }, { 62, 103, 255 }, { 151, 67, 255 },
    { 248, 58, 255 },  { 255, 57, 136 }, { 220, 220, 220 }, { 120, 120, 120 },
};
constexpr int kChromaticEntries = 14; // entries 14 and 15 are greys
constexpr int kLightGrey = 14, kDarkGrey = 15;

constexpr double kMonochromeSide = 200.0;
constexpr double kColourSampleSide = 32.0;
constexpr double kFadeWidth = 12.0;          // points of a title that fade out
constexpr double kScrollPointsPerSecond = 40.0;
constexpr double kScrollGap = 50.0;          // points between the outgoing and the following title

// Sides are cut to whole points, so a side of 0.6 counts as zero. This matches the truncated sides
// that the scaling code divides by, which is why callers test here before scaling.
bool hasZeroSide (const ui::Image& image)
{
    return image.isNull() || (int) image.size().width <= 0 || (int) image.size().height <= 0;
}

// The image drawn into an opaque context with its shorter side scaled to
// `shortSide` points, at `scale` pixels a point.
juce::Image drawnWithShortSide (const ui::Image& image, double shortSide, double scale)
{
    // Neither truncated side may be zero, because the shorter one is the divisor. A 600 × 300
    // image with a short side of 32 gets a factor of 32 / 300 and becomes 64 × 32 points, which is
    // 128 × 64 pixels at scale 2.
    const double wi = std::trunc (image.size().width), hi = std::trunc (image.size().height);
    const double factor = shortSide / std::min (hi, wi);
    const ui::Size size { factor * wi, factor * hi };
    return ui::renderImage (size, scale, true, [&] (juce::Graphics& g) { image.drawIn (g, { 0.0, 0.0, size.width, size.height }); });
}

// Takes component 0, 1 or 2 for red, green or blue. The values stay on the table's 0 to 255 scale,
// so the red column begins with 228.
std::array<float, ImageMask::paletteSize> paletteColumn (int component)
{
    std::array<float, ImageMask::paletteSize> column {};
    for (int i = 0; i < ImageMask::paletteSize; ++i)
        column[(size_t) i] = (float) kPalette[i][component];
    return column;
}

void setFadeMask (ui::Label& label)
{
    // The gradient holds the text colour up to the first location and then runs to transparent at
    // the right edge. For a label 120 points wide the fade starts at 1 - 12 / 120 = 0.9 of the
    // width.
    const double width = label.getBounds().getWidth();
    auto fade = std::make_shared<ui::GradientView> (label.getBounds());
    fade->startPoint = { 0.0, 0.5 };
    fade->endPoint = { 1.0, 0.5 };
    fade->colours = { label.getTextColour(), juce::Colours::transparentBlack };
    fade->locations = { 1.0 - kFadeWidth / width, 1.0 };
    label.setMask (fade);
}

// The comparison is strict, so a text exactly as wide as its label counts as not fitting.
bool textFits (const ui::Label& label)
{
    return label.getFont().getStringWidthFloat (label.getText()) < label.getBounds().getWidth();
}
} // namespace

ui::Image ImageMask::imageResize (const ui::Image& image, ui::Size target)
{
    const auto size = image.size();
    if ((target.width >= size.width && target.height >= size.height) || hasZeroSide (image))
        return image;
    // The shorter side chooses the factor, and a square image goes by its width. A 600 × 300 image
    // with a 100 × 100 target is scaled by 100 / 300 to 200 × 100, so the proportions hold and the
    // longer side overhangs.
    const float wi = (float) std::trunc (size.width), hi = (float) std::trunc (size.height);
    const float factor = wi <= hi ? (float) target.width / wi : (float) target.height / hi;
    const ui::Size fitted { (double) (factor * wi), (double) (factor * hi) };
    const double scale = ui::Screen::scale();
    return ui::Image (ui::renderImage (fitted, scale, true,
                                       [&] (juce::Graphics& g) { image.drawIn (g, { 0.0, 0.0, fitted.width, fitted.height }); }),
                      scale);
}

ui::Image ImageMask::maskImage (const ui::Image& image, ui::Size size)
{
    auto source = image;
    // One side over the limit is enough to reduce the image; a smaller image keeps its size and is
    // not enlarged to fill the space.
    if (image.size().width > size.width || image.size().height > size.height)
        source = imageResize (image, size);
    if (hasZeroSide (source))
        return source;
    // The ellipse stretched over the whole image, as alpha: the image shows
    // inside it and nothing outside.
    const auto shown = source.size();
    // The context is not opaque, so pixels that the clip keeps undrawn stay transparent. The clip
    // has to be set before the image is drawn, as it affects only later drawing.
    const double scale = ui::Screen::scale();
    return ui::Image (ui::renderImage (shown, scale, false,
                                       [&] (juce::Graphics& g) {
                                           juce::Path ellipse;
                                           ellipse.addEllipse (0.0f, 0.0f, (float) shown.width, (float) shown.height);
                                           g.reduceClipRegion (ellipse);
                                           source.drawIn (g, { 0.0, 0.0, shown.width, shown.height });
                                       }),
                      scale);
}

ui::Image ImageMask::generateMaskImage (juce::Colour colour, ui::Size size)
{
    // A size of 10 × 10 gives a 19 × 19 picture with an 18 × 18 ellipse whose top left corner lies
    // at (1, 1).
    const ui::Size picture { 2.0 * size.width - 1.0, 2.0 * size.height - 1.0 };
    const double scale = ui::Screen::scale();
    return ui::Image (ui::renderImage (picture, scale, true,
                                       [&] (juce::Graphics& g) {
                                           g.fillAll (juce::Colour (255, 0, 255));
                                           g.setColour (colour);
                                           g.fillEllipse (1.0f, 1.0f, (float) (2.0 * size.width - 2.0),
                                                          (float) (2.0 * size.height - 2.0));
                                       }),
                      scale);
}

ui::Image ImageMask::createNonCoverArtImage (juce::Colour colour, ui::Size size, const ui::Image& logo)
{
    const double scale = ui::Screen::scale();
    return ui::Image (ui::renderImage (size, scale, false,
                                       [&] (juce::Graphics& g) {
                                           g.setColour (colour);
                                           g.fillEllipse (0.0f, 0.0f, (float) size.width, (float) size.height);
                                           // Without a logo the result is the plain coloured
                                           // ellipse. The context is not opaque, so the corners
                                           // around it stay transparent.
                                           if (! logo.isNull())
                                               logo.drawIn (g, { 0.0, 0.0, size.width, size.height });
                                       }),
                      scale);
}

std::optional<ui::Image> ImageMask::coverArtMonochrome (const ui::Image& image)
{
    if (hasZeroSide (image))
        return std::nullopt;
    // The zero-side test above must come first, since the reduction divides by the shorter side.
    auto pixels = drawnWithShortSide (image, kMonochromeSide, ui::Screen::scale());
    {
        // The inner scope ends the write access to the pixels before they are wrapped into the
        // returned image.
        juce::Image::BitmapData data (pixels, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
            {
                // The weights add up to 1, so white stays at 255, while pure red becomes
                // round(0.2126 × 255) = 54.
                const auto c = data.getPixelColour (x, y);
                // Rec. 709 luminance of the pixel.
                const auto level = (std::uint8_t) juce::jlimit (0.0, 255.0, std::round (0.2126 * c.getRed() + 0.7152 * c.getGreen()
                                                                                        + 0.0722 * c.getBlue()));
                data.setPixelColour (x, y, juce::Colour (level, level, level));
            }
    }
    // At scale 1 a pixel counts as a point, whatever the screen's scale was during drawing.
    return ui::Image (pixels, 1.0);
}

std::optional<juce::Colour> ImageMask::dominantColorExtraction (const ui::Image& image)
{
    if (hasZeroSide (image))
        return std::nullopt;
    const auto pixels = drawnWithShortSide (image, kColourSampleSide, ui::Screen::scale());
    int counts[paletteSize] = {};
    const juce::Image::BitmapData data (pixels, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            const auto c = data.getPixelColour (x, y);
            if (c.getRed() == 0 && c.getGreen() == 0 && c.getBlue() == 0)
                continue;
            ++counts[colorDistanceJudge (c.getRed(), c.getGreen(), c.getBlue())];
        }
    // Only the hues compete here, and the strict comparison gives a tie to the lower index. Greys
    // are left out however many there are: one pixel nearest to a hue beats a thousand grey ones.
    int winner = 0;
    for (int i = 1; i < kChromaticEntries; ++i)
        if (counts[i] > counts[winner])
            winner = i;
    // Reached with no votes for a hue. The darker grey needs strictly more votes, so a tie gives
    // the light grey, as does a wholly black image, where both counts are zero.
    if (counts[winner] == 0)
        winner = counts[kLightGrey] < counts[kDarkGrey] ? kDarkGrey : kLightGrey;
    return juce::Colour (kPalette[winner][0], kPalette[winner][1], kPalette[winner][2]);
}

int ImageMask::colorDistanceJudge (double r, double g, double b)
{
    int kept = 0;
    double nearest = 0.0;
    for (int i = 0; i < paletteSize; ++i)
    {
        const double dr = kPalette[i][0] - r, dg = kPalette[i][1] - g, db = kPalette[i][2] - b;
        const double distance = dr * dr + dg * dg + db * db;
        // The first entry is taken unconditionally, which gives `nearest` a real value before it
        // is compared. For (200, 200, 200) entry 14 wins with 3 × 20² = 1200, against 3 × 80² =
        // 19200 for entry 15.
        if (i == 0 || distance < nearest)
        {
            kept = i;
            nearest = distance;
        }
        if (distance == 0.0)
            break;
    }
    return kept;
}

std::array<float, ImageMask::paletteSize> ImageMask::coverArtColorRed() { return paletteColumn (0); }
std::array<float, ImageMask::paletteSize> ImageMask::coverArtColorGreen() { return paletteColumn (1); }
std::array<float, ImageMask::paletteSize> ImageMask::coverArtColorBlue() { return paletteColumn (2); }

void ImageMask::sliderBaseColor (ui::View& view, double usableHeight)
{
    view.setBackgroundColour (juce::Colour (5, 5, 5));
    view.borderColour = juce::Colour (47, 47, 53);
    // Border and corner grow with the screen: a usable height of 750 gives 1 and 4 points, and
    // 1500 gives 2 and 8.
    view.borderWidth = usableHeight / 750.0;
    view.cornerRadius = usableHeight * 4.0 / 750.0;
    view.clipsToBounds = true;
    view.setNeedsDisplay();
}

void ImageMask::textGradation (ui::Label* label)
{
    if (label == nullptr)
        return;
    // The mask is removed as well as set, because a label reused for a shorter title would
    // otherwise keep the fade of the longer one.
    if (textFits (*label))
        label->setMask (nullptr);
    else
        setFadeMask (*label);
}

double ImageMask::textRollGradation (ui::Label& label, ui::Label& scroll, double& storedTime, double elapsed)
{
    // A fitting title leaves `scroll` and `storedTime` untouched.
    if (textFits (label))
    {
        label.setMask (nullptr);
        return 0.0;
    }
    setFadeMask (label);
    // Both frames must be at their resting places on entry. They are read before either view is
    // moved, because the start and end positions are computed from them.
    const auto home = label.getFrame();
    const auto scrollFrame = scroll.getFrame();
    const double travelled = kScrollPointsPerSecond * elapsed;
    scroll.setHidden (false);
    label.setX (home.getX() + scrollFrame.getWidth() + kScrollGap - travelled);
    scroll.setX (scrollFrame.getX() - travelled);

    const double started = ui::Clock::shared().now();
    // Both views cover the same distance in this time, which keeps the gap constant. A 300-point
    // title takes (50 + 300) / 40 = 8.75 seconds from the start; with 2 seconds elapsed, 80 points
    // are already behind it and 6.75 seconds remain.
    const double duration = (kScrollGap + scrollFrame.getWidth() - travelled) / kScrollPointsPerSecond;
    auto* time = &storedTime;
    ui::View::animate (
        duration, 0.0, ui::View::Curve::linear,
        [&] {
            // This block refers to local variables by reference, so it relies on being run before
            // the function returns. The completion below captures by value because it runs later.
            scroll.setX (scrollFrame.getX() - kScrollGap - scrollFrame.getWidth());
            label.setX (home.getX());
        },
        [time, started, weakScroll = scroll.weak_from_this()] (bool finished) {
            // An interrupted run adds only its own time. If the stored time was 2 seconds and the
            // scroll ran for 3 more, it becomes 5, which can serve as the next `elapsed` to carry
            // on from there.
            if (finished)
                *time = 0.0;
            else
                *time += ui::Clock::shared().now() - started;
            // The scrolling label may be gone by the time the animation ends, so it is held weakly
            // and hidden only if it still exists.
            if (auto shown = weakScroll.lock())
                shown->setHidden (true);
        });
    return duration;
}

} // namespace waveform
