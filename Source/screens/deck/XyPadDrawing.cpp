/*
 * Draws the touch feedback of an XY pad and converts between dot positions, pad values and
 * colours. addDot places a dot within the pad's margins, and valuesAt turns such a centre into a
 * pair from -1 to +1. fadeTrail thins out the older dots during a drag, while releaseHeld and
 * fadePadOut clear up afterwards. Halos are found again by their tags and not through stored
 * pointers.
 */
#include "XyPadDrawing.h"

#include "Source/Platform/UI/Image.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <algorithm>

namespace deck
{

std::shared_ptr<ui::ImageView> XyPadDrawing::addDot (ui::View& pad, ui::Point p, double size, bool edit, float W, float H)
{
    auto dot = std::make_shared<ui::ImageView> (shell::SizeCompatibility::RectMake (0.0, 0.0, size, size));
    dot->setBackgroundColour (juce::Colours::white.withAlpha (0.85f));
    dot->cornerRadius = dot->width() / 2.0;
    dot->userInteractionEnabled = false;
    const auto pw = pad.width(), ph = pad.height();
    // The margins scale with W and H. With W 667 and a pad 667 wide, the centre stays between 15
    // and 652, or between 56 and 652 in edit mode, where the left and top margins are larger.
    const double lowX = (edit ? 56.0f : 15.0f) / 667.0f * W, highX = pw - 15.0f / 667.0f * W;
    const double lowY = (edit ? 50.0f : 15.0f) / 375.0f * H, highY = ph - 15.0f / 375.0f * H;
    ui::Point centre = p;
    centre.x = centre.x < lowX ? lowX : (centre.x > highX ? highX : centre.x);
    centre.y = centre.y < lowY ? lowY : (centre.y > highY ? highY : centre.y);
    dot->setCenter (centre);
    pad.addSubview (dot);
    return dot;
}

std::pair<float, float> XyPadDrawing::valuesAt (ui::Point centre, ui::Size frame, float W, float H)
{
    const auto bw = (float) frame.width, bh = (float) frame.height;
    // Half the travel left between the 15-point margins. With W 667, H 375 and a frame of 230 by
    // 130, cx is 100 and cy is 50, so a centre of (115, 65) gives (0, 0) and (215, 15) gives (1,
    // 1), y growing upwards. The frame must be larger than both margins together, as cx and cy are
    // divisors.
    const float cx = (bw - 30.0f / 667.0f * W) / 2.0f, cy = (bh - 30.0f / 375.0f * H) / 2.0f;
    const float x = juce::jlimit (-1.0f, 1.0f, ((float) centre.x - (15.0f / 667.0f * W + cx)) / cx);
    const float y = juce::jlimit (-1.0f, 1.0f, ((15.0f / 375.0f * H + cy) - (float) centre.y) / cy);
    return { x, y };
}

void XyPadDrawing::replaceHalos (ui::View& pad, ui::View& dot, const std::vector<double>& sizes, juce::Colour colour,
                                 const std::function<float (int tag)>& alpha)
{
    for (int tag : kHaloTags)
        if (auto* halo = pad.viewWithTag (tag))
            halo->removeFromSuperview();
    for (size_t i = 0; i < sizes.size() && i < 4; ++i)
    {
        auto halo = std::make_shared<ui::View> (shell::SizeCompatibility::RectMake (0.0, 0.0, sizes[i], sizes[i]));
        halo->tag = kHaloTags[i];
        halo->cornerRadius = halo->width() / 2.0;
        halo->userInteractionEnabled = false;
        halo->setCenter (dot.getCenter());
        halo->setBackgroundColour (colour.withAlpha (alpha (halo->tag)));
        const auto& children = pad.subviews();
        // The dot's position is looked up for each halo, because every insertion moves it up by
        // one. Each halo thus lands directly below the dot and above the earlier ones, so later
        // sizes should be the smaller ones to remain visible.
        const auto at = std::find_if (children.begin(), children.end(), [&dot] (const auto& v) { return v.get() == &dot; });
        pad.insertSubview (halo, (int) (at - children.begin()));
    }
}

void XyPadDrawing::fadeTrail (Trail& dots)
{
    // The fading is carried by each dot's white fill (0.85 at full), the
    // dot itself left opaque: it draws the same, and a translucent view is
    // drawn through a layer as large as the pad's rounded clip, which made
    // each frame of a drag several times dearer than the whole deck screen.
    for (size_t i = 0; i + 1 < dots.size(); ++i)
    {
        if (auto* image = dynamic_cast<ui::ImageView*> (dots[i].get()))
            image->image = {};
        dots[i]->setBackgroundColour (juce::Colours::white.withAlpha ((float) (0.85 * 0.1 * (double) i)));
    }
    // Trimmed from the front, where the oldest and faintest dots are.
    while (dots.size() > 10)
        dots.erase (dots.begin());
}

void XyPadDrawing::fadePadOut (const std::shared_ptr<ui::ImageView>& pad)
{
    std::weak_ptr<ui::View> weak = pad;
    auto* shown = pad.get();
    ui::View::animate (0.5, 0.0, ui::View::Curve::easeOut, [shown] { shown->setAlpha (0.0); }, [weak] (bool finished) {
        // An interrupted fade leaves the dots and the pad's alpha as they are.
        auto view = weak.lock();
        if (! finished || view == nullptr)
            return;
        // Walks a copy of the list, since removing a child changes the pad's own.
        for (auto views = view->subviews(); auto& child : views)
            child->removeFromSuperview();
        // Restored only after the children are gone, so the old dots do not flash up and the pad
        // is ready for the next touch.
        view->setAlpha (1.0);
    });
}

void XyPadDrawing::releaseHeld (ui::View& pad, const Trail& dots, bool always)
{
    // The newest dot stays on the pad, and the list itself keeps its entries.
    for (size_t i = 0; i + 1 < dots.size(); ++i)
        dots[i]->removeFromSuperview();
    // Unless always is set, the halos fade only if one tagged -86 is present.
    if (! always && pad.viewWithTag (-86) == nullptr)
        return;
    for (int tag : { -88, -87 })
        if (auto* halo = pad.viewWithTag (tag))
        {
            std::weak_ptr<ui::View> weak = halo->shared_from_this();
            // The halo is removed even when the fade is cut short, as the finished flag is
            // ignored.
            ui::View::animate (0.15, 0.0, ui::View::Curve::easeOut, [halo] { halo->setAlpha (0.0); }, [weak] (bool) {
                if (auto shown = weak.lock())
                    shown->removeFromSuperview();
            });
        }
}

juce::Image XyPadDrawing::gradient (ui::Size size, double scale, juce::Colour beat, juce::Colour colour)
{
    // An empty size gives an invalid image, which colourAt answers with black.
    if (size.width <= 0.0 || size.height <= 0.0)
        return {};
    return ui::renderImage (size, scale, true, [size, beat, colour] (juce::Graphics& g) {
        // Runs from top to bottom, with colour at both ends and beat halfway down.
        juce::ColourGradient fill (colour, 0.0f, 0.0f, colour, 0.0f, (float) size.height, false);
        fill.addColour (0.5, beat);
        g.setGradientFill (fill);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, (float) size.width, (float) size.height));
    });
}

// The scale must be the one the image was rendered with: at scale 2 a centre of (10, 20.4) reads
// column 20, row 40.
juce::Colour XyPadDrawing::colourAt (const juce::Image& image, double scale, ui::Point centre)
{
    if (! image.isValid())
        return juce::Colours::black;
    // Kept inside the picture: a dot at the right or bottom edge would read
    // one past its last pixel.
    const int column = juce::jlimit (0, image.getWidth() - 1, (int) (centre.x * scale));
    const int row = juce::jlimit (0, image.getHeight() - 1, (int) (centre.y * scale));
    return image.getPixelAt (column, row).withAlpha (1.0f);
}

} // namespace deck
