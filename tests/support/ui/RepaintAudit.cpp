/*
 * Finds views that change their drawing without asking for a repaint. The constructor hooks the
 * window's repaint callback, gathers requests as device pixels and paints a first picture. Each
 * check replays only the requested areas into that picture, paints the window whole beside it and
 * compares the two. The whole paint then becomes the picture for the next check, so the result of
 * one check depends on the requests since the one before.
 */
#include "RepaintAudit.h"

#include "Snapshot.h"

#include <cstring>
#include <utility>

namespace testkit
{

namespace
{
// Children are added before their parent, so the innermost views lead the list. A hidden view is
// listed too, marked as such, since hiding it may be the change nobody asked a repaint for.
void collectViewsAt (ui::View& view, juce::Rectangle<int> pixels, double scale, int depth, juce::StringArray& found)
{
    for (auto& child : view.subviews())
        collectViewsAt (*child, pixels, scale, depth + 1, found);
    const auto shown = view.convertRectTo (view.getBounds(), nullptr);
    // Rounds outwards to whole device pixels: at scale 2 a left edge at 10.25 points is 20.5
    // pixels and becomes 20.
    const auto onDevice = juce::Rectangle<double> (shown.getX() * scale, shown.getY() * scale,
                                                   shown.getWidth() * scale, shown.getHeight() * scale)
                              .getSmallestIntegerContainer();
    if (onDevice.intersects (pixels))
        found.add (juce::String (depth) + (view.isHidden() ? " hidden " : " ") + juce::String (view.getAlpha()) + " " + view.typeName() + " \"" + view.identifier + "\" " + view.describe()
                   + " " + onDevice.toString());
}
} // namespace

juce::String viewsAt (ui::Window& window, juce::Rectangle<int> pixels)
{
    juce::StringArray found;
    for (auto& child : window.subviews())
        collectViewsAt (*child, pixels, window.getScale(), 1, found);
    // Keeps the first 30 entries, so the failure message stays readable.
    found.removeRange (30, found.size());
    return found.joinIntoString ("\n");
}

RepaintAudit::RepaintAudit (std::shared_ptr<ui::Window> w) : window (w), previous (w->onRepaint)
{
    // The callback holds a bare `this`, so the destructor has to take it off again. The scale is
    // the one the window had at construction.
    w->onRepaint = [this, scale = w->getScale()] (ui::Rect area) {
        asked.add (juce::Rectangle<double> (area.getX() * scale, area.getY() * scale, area.getWidth() * scale,
                                            area.getHeight() * scale)
                       .getSmallestIntegerContainer());
        if (previous)
            previous (area);
    };
    w->layoutIfNeeded();
    // Requests raised by the first layout are dropped because the full paint that follows covers
    // them.
    asked.clear();
    kept = paintWhole (*w);
}

RepaintAudit::~RepaintAudit()
{
    // The window is held weakly and may already be gone, in which case there is no callback to
    // restore.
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
    // Takes the requests and leaves the list empty, so anything added from here on comes from the
    // painting below.
    const auto areas = std::exchange (asked, {});
    {
        // As the window host paints a frame: through a clip of what was asked.
        juce::Graphics g (kept);
        // False when the clip is left empty, as when nothing was asked for; the kept picture then
        // stays as it was.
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
    // Drops requests raised by the comparison paint, which no real frame would make, and keeps
    // those from the clipped paint.
    asked = askedWhilePainting;
    juce::Rectangle<int> differing;
    lastDiffering = 0;
    const juce::Image::BitmapData a (kept, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (whole, juce::Image::BitmapData::readOnly);
    // Counts only pixel bytes, so padding at the end of a row cannot make equal rows look
    // different.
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
                // Grows the rectangle pixel by pixel: (3, 4) and then (7, 9) give x 3, y 4, width
                // 5, height 6.
                differing = differing.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : differing.getUnion ({ x, y, 1, 1 });
            }
    }
    lastAsked = areas;
    kept = whole;
    return differing;
}

juce::String RepaintAudit::checkAndDescribe()
{
    const auto stale = check();
    auto shown = window.lock();
    if (stale.isEmpty() || shown == nullptr)
        return {};
    return juce::String (lastDiffering) + " pixels in " + stale.toString()
           + " changed without a repaint asked for them; views there:\n" + viewsAt (*shown, stale);
}

} // namespace testkit
