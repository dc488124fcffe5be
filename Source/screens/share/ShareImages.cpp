/*
 * Registers the sharing screens' pictures as a name, a size and a drawing routine, so that a
 * screen can later fetch them with ui::Image::named. The routines take their measures from the
 * area they are handed, so a drawing keeps its proportions at another size. Lettering goes through
 * one helper and the share glyph through another, while the remaining icons are drawn in place.
 * Registration has to come before the first lookup of a name, which is why the menu and the
 * sign-in screen start their viewDidLoad with it.
 */
#include "ShareImages.h"

#include "Source/Platform/UI/Image.h"

namespace share
{

namespace
{
using Area = juce::Rectangle<float>;

const juce::Colour kLight { 230, 230, 230 }, kSoundCloud { 255, 85, 0 };

// Draws one centred bold line. The area is rounded to whole pixels, and text too wide for it is
// squeezed by drawFittedText instead of wrapping, because the line limit is 1.
void word (juce::Graphics& g, Area a, const juce::String& text, juce::Colour colour, float height)
{
    g.setColour (colour);
    g.setFont (juce::Font (height, juce::Font::bold));
    g.drawFittedText (text, a.toNearestInt(), juce::Justification::centred, 1);
}

// A box open at the top with an arrow rising out of it.
void shareGlyph (juce::Graphics& g, Area a)
{
    const auto r = a.reduced (a.getWidth() * 0.15f);
    // The stroke is 8% of the width but at least 1, so that small sizes stay visible: an 18 wide
    // icon gets 1.44.
    const float line = std::max (1.0f, a.getWidth() * 0.08f);
    g.setColour (kLight);
    juce::Path box;
    // The outline starts and ends at 30% and 70% of the width, which leaves the gap in the top
    // edge that the arrow passes through.
    box.startNewSubPath (r.getX() + r.getWidth() * 0.3f, r.getY() + r.getHeight() * 0.4f);
    box.lineTo (r.getX(), r.getY() + r.getHeight() * 0.4f);
    box.lineTo (r.getX(), r.getBottom());
    box.lineTo (r.getRight(), r.getBottom());
    box.lineTo (r.getRight(), r.getY() + r.getHeight() * 0.4f);
    box.lineTo (r.getX() + r.getWidth() * 0.7f, r.getY() + r.getHeight() * 0.4f);
    g.strokePath (box, juce::PathStrokeType (line));
    g.drawArrow ({ r.getCentreX(), r.getY() + r.getHeight() * 0.72f, r.getCentreX(), r.getY() }, line, line * 3.0f, line * 3.0f);
}

void registerOnce (const char* name, ui::Size size, ui::Image::Recipe recipe)
{
    // A name that already yields an image keeps it, so an earlier registration wins over the
    // recipe given here.
    if (ui::Image::named (name).isNull())
        ui::Image::registerNamed (name, size, std::move (recipe));
}
} // namespace

void ShareImages::registerAll()
{
    // A plain flag without a lock, which relies on the calls coming from the main thread.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    registerOnce ("icon_brws_mixcloud", { 90.0, 24.0 }, [] (juce::Graphics& g, Area a) { word (g, a, "Mixcloud", kLight, a.getHeight() * 0.7f); });
    registerOnce ("icon_brws_soundcloud", { 90.0, 24.0 }, [] (juce::Graphics& g, Area a) { word (g, a, "SoundCloud", kSoundCloud, a.getHeight() * 0.7f); });
    registerOnce ("icon_brws_share", { 18.0, 18.0 }, shareGlyph);
    registerOnce ("icon_brws_share_ios", { 18.0, 18.0 }, shareGlyph);
    registerOnce ("icon_brws_edit", { 16.0, 16.0 }, [] (juce::Graphics& g, Area a)
    {
        // A pencil lying from the lower left to the upper right.
        g.setColour (kLight);
        const auto r = a.reduced (a.getWidth() * 0.15f);
        g.drawLine ({ r.getBottomLeft(), r.getTopRight() }, a.getWidth() * 0.16f);
    });
    registerOnce ("icon_brws_camera_light", { 40.0, 30.0 }, [] (juce::Graphics& g, Area a)
    {
        // For the 40 x 30 icon the body is 30.4 x 15.6 with its top at 8.4. The viewfinder below
        // spans 5.4 to 9.0, so it overlaps the body slightly and no seam shows between them.
        const auto body = a.reduced (a.getWidth() * 0.12f, a.getHeight() * 0.2f).withTrimmedTop (a.getHeight() * 0.08f);
        g.setColour (kLight.withAlpha (0.85f));
        g.fillRoundedRectangle (body, body.getHeight() * 0.15f);
        g.fillRect (body.getCentreX() - body.getWidth() * 0.18f, body.getY() - a.getHeight() * 0.1f, body.getWidth() * 0.36f, a.getHeight() * 0.12f);
        g.setColour (juce::Colours::black);
        g.fillEllipse (body.withSizeKeepingCentre (body.getHeight() * 0.6f, body.getHeight() * 0.6f));
    });
    registerOnce ("ICON_Qamo_300x300", { 300.0, 300.0 }, [] (juce::Graphics& g, Area a)
    {
        g.setColour (juce::Colour (34, 34, 38));
        g.fillRect (a);
        word (g, a, "Qamo", juce::Colour (103, 92, 255), a.getHeight() * 0.2f);
    });
    registerOnce ("img_soundcloud_signin", { 667.0, 200.0 }, [] (juce::Graphics& g, Area a)
    {
        // The two lines share the height without overlapping: of 200, the upper 120 hold the name
        // and the lower 80 the slogan.
        word (g, a.withTrimmedBottom (a.getHeight() * 0.4f), "SoundCloud", kSoundCloud, a.getHeight() * 0.3f);
        word (g, a.withTrimmedTop (a.getHeight() * 0.6f), "Share your mixes", kLight, a.getHeight() * 0.14f);
    });
    registerOnce ("btn_brws_navi_cancel_1nrm_", { 14.0, 14.0 }, [] (juce::Graphics& g, Area a)
    {
        g.setColour (kLight);
        const auto r = a.reduced (a.getWidth() * 0.15f);
        g.drawLine ({ r.getTopLeft(), r.getBottomRight() }, a.getWidth() * 0.12f);
        g.drawLine ({ r.getBottomLeft(), r.getTopRight() }, a.getWidth() * 0.12f);
    });
}

} // namespace share
