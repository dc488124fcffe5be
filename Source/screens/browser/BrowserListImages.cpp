/*
 * Draws the pictures used in the browser's lists (section chevrons, share buttons, deck halves, a
 * warning sign and others) and registers them by name with ui::Image. registerAll passes each
 * name, size and recipe to registerListArtOnce, which leaves a name alone if it already has an
 * image. Two guards are thus at work: a flag skips the whole job on later calls, and the check by
 * name respects what was registered elsewhere before. Shapes used for two names have a function of
 * their own, with the direction or colour as a parameter.
 */
#include "BrowserListImages.h"

#include "Source/Platform/UI/Image.h"

namespace browser
{

namespace
{
using ListArtArea = juce::Rectangle<float>;

// The violet has the same values as kSelected in BrowserImages.cpp, so a change of the browser's
// violet has to be made in both places.
const juce::Colour kListArtViolet { 103, 92, 255 }, kListArtLight { 230, 230, 230 }, kListArtCautionYellow { 255, 204, 0 };

// The first registration of a name wins: if the name already gives an image, the new size and
// recipe are dropped. Code that wants its own picture under one of these names must therefore
// register it before registerAll runs.
void registerListArtOnce (const char* name, ui::Size size, ui::Image::Recipe recipe)
{
    if (ui::Image::named (name).isNull())
        ui::Image::registerNamed (name, size, std::move (recipe));
}

float listArtStroke (ListArtArea a, float part) { return a.getWidth() * part; }

// A listArtChevron pointing down (opens a section) or up (closes it).
void listArtChevron (juce::Graphics& g, ListArtArea a, bool down)
{
    // The larger inset above and below makes a flat box, 10.56 by 6.72 in 24 by 24, and so a wide,
    // shallow angle.
    const auto r = a.reduced (a.getWidth() * 0.28f, a.getHeight() * 0.36f);
    juce::Path p;
    if (down)
    {
        p.startNewSubPath (r.getTopLeft());
        p.lineTo (r.getCentreX(), r.getBottom());
        p.lineTo (r.getTopRight());
    }
    else
    {
        p.startNewSubPath (r.getBottomLeft());
        p.lineTo (r.getCentreX(), r.getY());
        p.lineTo (r.getBottomRight());
    }
    g.setColour (kListArtLight);
    // The path is left open, so the stroke draws two arms and no third side; the joint and the
    // ends are rounded.
    g.strokePath (p, juce::PathStrokeType (listArtStroke (a, 0.08f), juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A tray with an arrow leaving it upwards.
void listArtShareGlyph (juce::Graphics& g, ListArtArea a, juce::Colour colour)
{
    const auto r = a.reduced (a.getWidth() * 0.2f);
    const float thick = listArtStroke (a, 0.07f);
    g.setColour (colour);
    juce::Path tray;
    // The outline starts at 0.3 of the width, goes round by the left, bottom and right sides and
    // stops at 0.7. The opening left in the top edge, 5.76 wide in a 24 wide area, is where the
    // arrow's shaft passes through.
    tray.startNewSubPath (r.getX() + r.getWidth() * 0.3f, r.getY() + r.getHeight() * 0.4f);
    tray.lineTo (r.getX(), r.getY() + r.getHeight() * 0.4f);
    tray.lineTo (r.getBottomLeft());
    tray.lineTo (r.getBottomRight());
    tray.lineTo (r.getRight(), r.getY() + r.getHeight() * 0.4f);
    tray.lineTo (r.getX() + r.getWidth() * 0.7f, r.getY() + r.getHeight() * 0.4f);
    g.strokePath (tray, juce::PathStrokeType (thick));
    g.drawLine (r.getCentreX(), r.getY(), r.getCentreX(), r.getY() + r.getHeight() * 0.65f, thick);
    g.drawLine (r.getCentreX(), r.getY(), r.getCentreX() - r.getWidth() * 0.2f, r.getY() + r.getHeight() * 0.2f, thick);
    g.drawLine (r.getCentreX(), r.getY(), r.getCentreX() + r.getWidth() * 0.2f, r.getY() + r.getHeight() * 0.2f, thick);
}
} // namespace

void BrowserListImages::registerAll()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    // The system's own playlists: a violet badge with a list and a note.
    registerListArtOnce ("icon_brws_media_qamo", { 24.0, 24.0 }, [] (juce::Graphics& g, ListArtArea a) {
        g.setColour (kListArtViolet);
        g.fillRoundedRectangle (a.reduced (1.0f), a.getWidth() * 0.2f);
        g.setColour (juce::Colours::white);
        const auto r = a.reduced (a.getWidth() * 0.24f);
        // The third line is cut to 0.45 of the width to make room for the note's head, which
        // starts at 0.6. The lines' tops lie at 0.1, 0.4 and 0.7 of the height.
        for (int i = 0; i < 3; ++i)
            g.fillRect (r.getX(), r.getY() + r.getHeight() * (0.1f + 0.3f * (float) i), r.getWidth() * (i == 2 ? 0.45f : 0.9f), listArtStroke (a, 0.08f));
        g.fillEllipse (r.getX() + r.getWidth() * 0.6f, r.getBottom() - r.getHeight() * 0.28f, r.getWidth() * 0.3f, r.getHeight() * 0.26f);
    });
    registerListArtOnce ("icon_brws_playlist_open", { 24.0, 24.0 }, [] (juce::Graphics& g, ListArtArea a) { listArtChevron (g, a, true); });
    registerListArtOnce ("icon_brws_playlist_close", { 24.0, 24.0 }, [] (juce::Graphics& g, ListArtArea a) { listArtChevron (g, a, false); });
    registerListArtOnce ("icon_brws_playlist_add", { 24.0, 24.0 }, [] (juce::Graphics& g, ListArtArea a) {
        g.setColour (kListArtViolet);
        g.fillEllipse (a.reduced (a.getWidth() * 0.08f));
        g.setColour (juce::Colours::white);
        const float length = a.getWidth() * 0.44f, thick = listArtStroke (a, 0.09f);
        g.fillRect (ListArtArea (length, thick).withCentre (a.getCentre()));
        g.fillRect (ListArtArea (thick, length).withCentre (a.getCentre()));
    });
    registerListArtOnce ("icon_brws_edit", { 16.0, 16.0 }, [] (juce::Graphics& g, ListArtArea a) {
        // A pencil lying from the lower left to the upper right.
        g.setColour (kListArtLight);
        const auto r = a.reduced (a.getWidth() * 0.15f);
        g.drawLine ({ r.getBottomLeft(), r.getTopRight() }, a.getWidth() * 0.16f);
    });
    // The two share pictures have the same shape and differ only in colour, light here and violet
    // in the next.
    registerListArtOnce ("btn_brws_share_1nrm", { 24.0, 24.0 }, [] (juce::Graphics& g, ListArtArea a) { listArtShareGlyph (g, a, kListArtLight); });
    registerListArtOnce ("btn_brws_shared_1nrm", { 24.0, 24.0 }, [] (juce::Graphics& g, ListArtArea a) { listArtShareGlyph (g, a, kListArtViolet); });
    registerListArtOnce ("icon_brws_suggestion_speaker", { 12.0, 12.0 }, [] (juce::Graphics& g, ListArtArea a) {
        // A speaker with one sound wave.
        g.setColour (kListArtLight);
        juce::Path body;
        body.startNewSubPath (a.getX(), a.getY() + a.getHeight() * 0.35f);
        body.lineTo (a.getX() + a.getWidth() * 0.25f, a.getY() + a.getHeight() * 0.35f);
        body.lineTo (a.getX() + a.getWidth() * 0.55f, a.getY() + a.getHeight() * 0.08f);
        body.lineTo (a.getX() + a.getWidth() * 0.55f, a.getBottom() - a.getHeight() * 0.08f);
        body.lineTo (a.getX() + a.getWidth() * 0.25f, a.getY() + a.getHeight() * 0.65f);
        body.lineTo (a.getX(), a.getY() + a.getHeight() * 0.65f);
        body.closeSubPath();
        g.fillPath (body);
        juce::Path wave;
        // JUCE measures arc angles clockwise from the top, so 0.5 to 2.64 radians is centred on
        // pi/2 and the wave faces right, away from the speaker. Its radius takes it to 0.85 of the
        // width, which leaves room for the line's thickness.
        wave.addCentredArc (a.getX() + a.getWidth() * 0.55f, a.getCentreY(), a.getWidth() * 0.3f, a.getHeight() * 0.3f, 0.0f, 0.5f, 2.64f, true);
        g.strokePath (wave, juce::PathStrokeType (listArtStroke (a, 0.1f)));
    });
    // The deck button's two halves, drawn white to be tinted: the upper
    // left one deck 1's colour, the lower right one deck 2's.
    for (const int half : { 1, 2 })
        registerListArtOnce (half == 1 ? "img_brws_deckshift1" : "img_brws_deckshift2", { 40.0, 40.0 }, [half] (juce::Graphics& g, ListArtArea a) {
            const auto ring = a.reduced (2.0f);
            juce::Path arc;
            // Angles run clockwise from the top, so half 1, from pi to 2 pi, is the left side of
            // the ring and half 2, from 0 to pi, the right. Taking 0.2 radians off both ends
            // leaves gaps of 0.4 at the top and bottom, about 7.2 along a ring of radius 18, when
            // the two are laid over each other.
            const float start = half == 1 ? juce::MathConstants<float>::pi : 0.0f;
            arc.addCentredArc (ring.getCentreX(), ring.getCentreY(), ring.getWidth() / 2.0f, ring.getHeight() / 2.0f, 0.0f, start + 0.2f,
                               start + juce::MathConstants<float>::pi - 0.2f, true);
            g.setColour (juce::Colours::white);
            g.strokePath (arc, juce::PathStrokeType (listArtStroke (a, 0.06f)));
        });
    registerListArtOnce ("icon_brws_caution", { 36.0, 36.0 }, [] (juce::Graphics& g, ListArtArea a) {
        // A yellow warning triangle with an exclamation mark.
        const auto r = a.reduced (a.getWidth() * 0.14f);
        juce::Path triangle;
        triangle.addTriangle (r.getCentreX(), r.getY(), r.getRight(), r.getBottom(), r.getX(), r.getBottom());
        g.setColour (kListArtCautionYellow);
        g.fillPath (juce::Path (triangle).createPathWithRoundedCorners (a.getWidth() * 0.06f));
        g.setColour (juce::Colours::black);
        const float thick = listArtStroke (a, 0.08f);
        g.fillRoundedRectangle (r.getCentreX() - thick / 2.0f, r.getY() + r.getHeight() * 0.3f, thick, r.getHeight() * 0.38f, thick / 2.0f);
        // The dot is 1.25 times as wide as the bar, and thick / 1.6 is half of that (0.625), which
        // centres it under the bar. The bar ends at 0.68 of the height and the dot starts at 0.78,
        // so they stay apart.
        g.fillEllipse (r.getCentreX() - thick / 1.6f, r.getBottom() - r.getHeight() * 0.22f, thick * 1.25f, thick * 1.25f);
    });
}

} // namespace browser
