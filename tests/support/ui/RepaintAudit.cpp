#include "RepaintAudit.h"

#include "Snapshot.h"

#include <cstring>
#include <utility>

namespace testkit
{

RepaintAudit::RepaintAudit (std::shared_ptr<ui::Window> w) : window (w), previous (w->onRepaint)
{
    w->onRepaint = [this, scale = w->getScale()] (ui::Rect area) {
        asked.add (juce::Rectangle<double> (area.getX() * scale, area.getY() * scale, area.getWidth() * scale,
                                            area.getHeight() * scale)
                       .getSmallestIntegerContainer());
        if (previous)
            previous (area);
    };
    w->layoutIfNeeded();
    asked.clear();
    kept = paintWhole (*w);
}

RepaintAudit::~RepaintAudit()
{
    if (auto shown = window.lock())
        shown->onRepaint = previous;
}

juce::Image RepaintAudit::paintWhole (ui::Window& shown)
{
    juce::Image image (juce::Image::RGB, juce::roundToInt (shown.width() * shown.getScale()),
                       juce::roundToInt (shown.height() * shown.getScale()), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    shown.fillUncovered (g, juce::Colours::black);
    shown.render (g);
    return image;
}

juce::Rectangle<int> RepaintAudit::check()
{
    auto shown = window.lock();
    if (shown == nullptr)
        return {};
    // Layout moves views, and the moves ask for their own repaints.
    shown->layoutIfNeeded();
    const auto areas = std::exchange (asked, {});
    {
        // As the window host paints a frame: through a clip of what was asked.
        juce::Graphics g (kept);
        if (g.reduceClipRegion (areas))
        {
            shown->fillUncovered (g, juce::Colours::black);
            shown->render (g);
        }
    }
    // What the paint itself asked for is painted at the next check, as the
    // host paints it in the next frame.
    const auto askedWhilePainting = std::exchange (asked, {});
    const auto whole = paintWhole (*shown);
    asked = askedWhilePainting;
    juce::Rectangle<int> differing;
    lastDiffering = 0;
    const juce::Image::BitmapData a (kept, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (whole, juce::Image::BitmapData::readOnly);
    const auto rowBytes = (size_t) (a.width * a.pixelStride);
    for (int y = 0; y < a.height; ++y)
    {
        if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), rowBytes) == 0)
            continue;
        for (int x = 0; x < a.width; ++x)
            // A pixel in the areas asked for was painted again: where it
            // differs, the renderer blended an edge cut by the clip of the
            // areas differently, which is no stale drawing.
            if (differsVisibly (a.getPixelColour (x, y), b.getPixelColour (x, y)) && ! areas.containsPoint (x, y))
            {
                ++lastDiffering;
                differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : differing.getUnion ({ x, y, 1, 1 });
            }
    }
    lastAsked = areas;
    kept = whole;
    return differing;
}

} // namespace testkit
