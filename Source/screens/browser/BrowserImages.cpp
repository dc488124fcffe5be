/*
 * Draws the browser's pictures from vector shapes and registers them by name with ui::Image. The
 * glyph functions set no colour themselves and paint in whatever the Graphics holds, so the caller
 * has to set it first; one glyph can then serve as a grey or violet tab, a white mark on a badge
 * or a placeholder. registerTab and libraryIcon do that for tabs and libraries, and registerAll
 * runs them over the names, then adds the remaining pictures with recipes of its own. Glyph sizes
 * are fractions of the area, so proportions hold at other sizes.
 */
#include "BrowserImages.h"

#include "Source/Platform/UI/Image.h"

#include <functional>

namespace browser
{

namespace
{
using Area = juce::Rectangle<float>;
using Glyph = std::function<void (juce::Graphics&, Area)>;

// kSelected also paints the sort arrows and the check disc, so a change here reaches beyond the
// tabs.
const juce::Colour kNormal { 94, 94, 94 }, kSelected { 103, 92, 255 };

// A line `part` of the area's side thick.
float stroke (Area a, float part) { return a.getWidth() * part; }

void tracksGlyph (juce::Graphics& g, Area a)
{
    // A note: a head and its stem with a flag.
    const auto r = a.reduced (a.getWidth() * 0.18f);
    // The stem ends at 0.84 of the height, the middle of the head (1 - 0.32 / 2), and starts left
    // of the head's right edge (0.34 against 0.42), so the two overlap.
    g.fillEllipse (r.getX(), r.getBottom() - r.getHeight() * 0.32f, r.getWidth() * 0.42f, r.getHeight() * 0.32f);
    g.fillRect (r.getX() + r.getWidth() * 0.34f, r.getY(), stroke (a, 0.08f), r.getHeight() * 0.84f);
    g.fillRect (r.getX() + r.getWidth() * 0.34f, r.getY(), r.getWidth() * 0.5f, stroke (a, 0.1f));
}

void artistsGlyph (juce::Graphics& g, Area a)
{
    const auto r = a.reduced (a.getWidth() * 0.2f);
    g.fillEllipse (r.withSizeKeepingCentre (r.getWidth() * 0.44f, r.getHeight() * 0.44f).withY (r.getY()));
    juce::Path body;
    // The ellipse's box starts halfway down r but keeps the full height, so its lower half falls
    // below r. JUCE angles run clockwise from the top, so -pi/2 to pi/2 takes the upper half
    // alone: shoulders that end at the bottom of r, 0.06 of its height below the head.
    body.addPieSegment (r.withTrimmedTop (r.getHeight() * 0.5f).withHeight (r.getHeight()), -juce::MathConstants<float>::halfPi,
                        juce::MathConstants<float>::halfPi, 0.0f);
    g.fillPath (body);
}

void albumsGlyph (juce::Graphics& g, Area a)
{
    const auto r = a.reduced (a.getWidth() * 0.18f);
    g.drawRect (r, stroke (a, 0.07f));
    g.drawEllipse (r.reduced (r.getWidth() * 0.18f), stroke (a, 0.06f));
    g.fillEllipse (r.withSizeKeepingCentre (r.getWidth() * 0.14f, r.getHeight() * 0.14f));
}

void genresGlyph (juce::Graphics& g, Area a)
{
    // Four tiles.
    const auto r = a.reduced (a.getWidth() * 0.2f);
    // Two tiles take 0.84 of the width and the gap takes the rest: with r 15 wide, sides of 6.3
    // and a gap of 2.4.
    const float side = r.getWidth() * 0.42f, gap = r.getWidth() - 2.0f * side;
    for (int i = 0; i < 4; ++i)
        g.fillRoundedRectangle (r.getX() + (float) (i % 2) * (side + gap), r.getY() + (float) (i / 2) * (side + gap), side, side, side * 0.2f);
}

void chartsGlyph (juce::Graphics& g, Area a)
{
    // Rising bars.
    const auto r = a.reduced (a.getWidth() * 0.2f);
    // Five equal columns hold three bars and the two gaps between them, hence the bars at 0, 2 and
    // 4 times w. Their heights are 0.4, 0.7 and 1.0 of r.
    const float w = r.getWidth() / 5.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float h = r.getHeight() * (0.4f + 0.3f * (float) i);
        g.fillRect (r.getX() + (float) (2 * i) * w, r.getBottom() - h, w, h);
    }
}

void addFileGlyph (juce::Graphics& g, Area a)
{
    const auto r = a.reduced (a.getWidth() * 0.22f);
    // The frame loses a fifth of its width on the right while the plus stays centred on the whole
    // of r: with r 14 wide, the frame's centre is at 5.6 and the plus's at 7.
    g.drawRect (r.withTrimmedRight (r.getWidth() * 0.2f), stroke (a, 0.06f));
    const auto c = r.getCentre();
    const float length = r.getWidth() * 0.5f, thick = stroke (a, 0.08f);
    g.fillRect (Area (length, thick).withCentre (c));
    g.fillRect (Area (thick, length).withCentre (c));
}

void playlistsGlyph (juce::Graphics& g, Area a)
{
    const auto r = a.reduced (a.getWidth() * 0.2f);
    for (int i = 0; i < 4; ++i)
        g.fillRect (r.getX(), r.getY() + r.getHeight() * 0.27f * (float) i, r.getWidth() * (i == 3 ? 0.6f : 1.0f), stroke (a, 0.08f));
}

void historyGlyph (juce::Graphics& g, Area a)
{
    const auto r = a.reduced (a.getWidth() * 0.18f);
    g.drawEllipse (r, stroke (a, 0.07f));
    const auto c = r.getCentre();
    // The hands point to twelve and to three, 0.32 and 0.28 of r long, so the upright one is
    // slightly longer.
    g.drawLine (c.x, c.y, c.x, r.getY() + r.getHeight() * 0.18f, stroke (a, 0.07f));
    g.drawLine (c.x, c.y, r.getRight() - r.getWidth() * 0.22f, c.y, stroke (a, 0.07f));
}

void suggestionGlyph (juce::Graphics& g, Area a)
{
    // A star.
    juce::Path star;
    star.addStar (a.getCentre(), 5, a.getWidth() * 0.15f, a.getWidth() * 0.34f);
    g.fillPath (star);
}

void recListGlyph (juce::Graphics& g, Area a)
{
    const auto r = a.reduced (a.getWidth() * 0.2f);
    g.drawEllipse (r, stroke (a, 0.07f));
    g.fillEllipse (r.reduced (r.getWidth() * 0.27f));
}

// The libraries' icons: a round badge in the library's colour with its glyph.
void libraryIcon (juce::Graphics& g, Area a, juce::Colour colour, const Glyph& glyph)
{
    g.setColour (colour);
    g.fillEllipse (a.reduced (a.getWidth() * 0.04f));
    // The glyph paints in the current colour, so white has to be set after the disc is filled;
    // otherwise the glyph would vanish into the badge.
    g.setColour (juce::Colours::white);
    glyph (g, a);
}

void cloudGlyph (juce::Graphics& g, Area a)
{
    const auto r = a.reduced (a.getWidth() * 0.22f, a.getHeight() * 0.32f);
    juce::Path cloud;
    // The three ellipses all end at the bottom of r (0.35 + 0.65, 0 + 1 and 0.25 + 0.75), so the
    // cloud rests on one line with its tallest bump between the other two.
    cloud.addEllipse (r.getX(), r.getY() + r.getHeight() * 0.35f, r.getWidth() * 0.4f, r.getHeight() * 0.65f);
    cloud.addEllipse (r.getX() + r.getWidth() * 0.22f, r.getY(), r.getWidth() * 0.5f, r.getHeight());
    cloud.addEllipse (r.getRight() - r.getWidth() * 0.38f, r.getY() + r.getHeight() * 0.25f, r.getWidth() * 0.38f, r.getHeight() * 0.75f);
    // Non-zero winding fills the parts where the ellipses overlap; under the even-odd rule they
    // would be left as holes.
    cloud.setUsingNonZeroWinding (true);
    g.fillPath (cloud);
}

void letterGlyph (juce::Graphics& g, Area a, const juce::String& letter)
{
    g.setFont (juce::Font (a.getHeight() * 0.5f, juce::Font::bold));
    g.drawText (letter, a, juce::Justification::centred, false);
}

// Registers the grey look under the name with "_1nrm" and, if selectedLook is true, the violet one
// with "_2slc". With selectedLook false, as for the add file tab, the second name is not
// registered here.
void registerTab (const juce::String& name, const Glyph& glyph, bool selectedLook)
{
    for (const bool selected : { false, true })
    {
        if (selected && ! selectedLook)
            continue;
        // The recipe holds its own copy of glyph, which arrives as a reference and may be gone by
        // the time the recipe runs.
        ui::Image::registerNamed (name + (selected ? "_2slc" : "_1nrm"), { 25.0, 25.0 }, [glyph, selected] (juce::Graphics& g, Area a) {
            g.setColour (selected ? kSelected : kNormal);
            glyph (g, a);
        });
    }
}
} // namespace

void BrowserImages::registerAll()
{
    static bool registered = false;
    if (registered)
        return;
    // A plain bool without a lock, so the work is done once only as long as the calls come from
    // one thread.
    registered = true;

    registerTab ("icon_brws_tab_tracks", tracksGlyph, true);
    registerTab ("icon_brws_tab_artists", artistsGlyph, true);
    registerTab ("icon_brws_tab_albums", albumsGlyph, true);
    registerTab ("icon_brws_tab_genres", genresGlyph, true);
    registerTab ("icon_brws_tab_SoundCloud_chart", chartsGlyph, true);
    registerTab ("icon_brws_tab_addfile", addFileGlyph, false);
    registerTab ("icon_brws_tab_playlists", playlistsGlyph, true);
    registerTab ("icon_brws_tab_history", historyGlyph, true);
    registerTab ("icon_brws_tab_suggestion", suggestionGlyph, true);
    registerTab ("icon_brws_tab_reclist", recListGlyph, true);

    const auto library = [] (const char* name, juce::Colour colour, Glyph glyph) {
        ui::Image::registerNamed (name, { 24.0, 24.0 }, [colour, glyph] (juce::Graphics& g, Area a) {
            libraryIcon (g, a, colour, glyph);
        });
    };
    // This violet has the same values as kSelected but is written out, so it does not follow a
    // change to that constant.
    library ("icon_brws_media_mymusic", juce::Colour (103, 92, 255), [] (juce::Graphics& g, Area a) { tracksGlyph (g, a); });
    library ("icon_brws_media_beatport", juce::Colour (148, 216, 45), [] (juce::Graphics& g, Area a) { letterGlyph (g, a, "B"); });
    library ("icon_brws_media_SoundCloud", juce::Colour (255, 85, 0), cloudGlyph);
    library ("icon_brws_media_file", juce::Colour (70, 150, 220), [] (juce::Graphics& g, Area a) { playlistsGlyph (g, a); });
    // The pop-up's SoundCloud row: the badge alone, square.
    ui::Image::registerNamed ("icon_brws_media_SoundCloud2", { 30.0, 30.0 }, [] (juce::Graphics& g, Area a) {
        libraryIcon (g, a, juce::Colour (255, 85, 0), cloudGlyph);
    });
    ui::Image::registerNamed ("icon_selectarrow_down10_wh", { 10.0, 10.0 }, [] (juce::Graphics& g, Area a) {
        juce::Path p;
        p.addTriangle (a.getX(), a.getY() + a.getHeight() * 0.25f, a.getRight(), a.getY() + a.getHeight() * 0.25f, a.getCentreX(),
                       a.getBottom() - a.getHeight() * 0.2f);
        g.setColour (juce::Colours::white);
        g.fillPath (p);
    });
    // The header bar: the search field's magnifier and clear button, the
    // sort and analyse buttons, the sort pop-up's arrows.
    ui::Image::registerNamed ("icon_brws_search", { 14.0, 14.0 }, [] (juce::Graphics& g, Area a) {
        g.setColour (juce::Colour (120, 120, 120));
        // In 14 by 14 the ring spans 1 to 9.4. The handle starts at 8.4 on both axes, which on the
        // diagonal still lies within the ring's 1.68 thick line, so the two join.
        g.drawEllipse (a.getX() + 1.0f, a.getY() + 1.0f, a.getWidth() * 0.6f, a.getHeight() * 0.6f, stroke (a, 0.12f));
        g.drawLine (a.getX() + a.getWidth() * 0.6f, a.getY() + a.getHeight() * 0.6f, a.getRight() - 1.0f, a.getBottom() - 1.0f, stroke (a, 0.14f));
    });
    ui::Image::registerNamed ("btn_brws_search_delete_1nrm", { 20.0, 20.0 }, [] (juce::Graphics& g, Area a) {
        const auto disc = a.reduced (a.getWidth() * 0.2f);
        g.setColour (juce::Colour (120, 120, 120));
        g.fillEllipse (disc);
        g.setColour (juce::Colour (28, 28, 32));
        const auto x = disc.reduced (disc.getWidth() * 0.3f);
        g.drawLine ({ x.getTopLeft(), x.getBottomRight() }, stroke (a, 0.08f));
        g.drawLine ({ x.getBottomLeft(), x.getTopRight() }, stroke (a, 0.08f));
    });
    ui::Image::registerNamed ("icon_brws_searchbar_sort_1nrm", { 22.0, 22.0 }, [] (juce::Graphics& g, Area a) {
        // Three bars, shorter downwards.
        g.setColour (juce::Colour (200, 200, 200));
        const auto r = a.reduced (a.getWidth() * 0.15f);
        for (int i = 0; i < 3; ++i)
            g.fillRect (r.getX(), r.getY() + r.getHeight() * (0.1f + 0.35f * (float) i), r.getWidth() * (1.0f - 0.3f * (float) i), stroke (a, 0.1f));
    });
    ui::Image::registerNamed ("icon_brws_searchbar_analyze_1nrm", { 22.0, 22.0 }, [] (juce::Graphics& g, Area a) {
        // A wave under a magnifying ring.
        g.setColour (juce::Colour (200, 200, 200));
        const auto r = a.reduced (a.getWidth() * 0.12f);
        juce::Path wave;
        wave.startNewSubPath (r.getX(), r.getCentreY());
        // Eight equal steps from the middle of the left edge: even points go above the centre line
        // and odd ones below it. Points 4 and 5 move by 0.4 of the height and the others by 0.15,
        // which gives one tall swing among small ones.
        for (int i = 1; i <= 8; ++i)
            wave.lineTo (r.getX() + r.getWidth() * (float) i / 8.0f, r.getCentreY() + (i % 2 == 0 ? -1.0f : 1.0f) * r.getHeight() * (i == 4 || i == 5 ? 0.4f : 0.15f));
        g.strokePath (wave, juce::PathStrokeType (stroke (a, 0.08f)));
    });
    for (const bool up : { true, false })
        ui::Image::registerNamed (up ? "icon_brws_sort_up" : "icon_brws_sort_down", { 12.0, 12.0 }, [up] (juce::Graphics& g, Area a) {
            juce::Path p;
            // Both triangles keep 1 clear at the sides and 2 above and below, so in 12 by 12 they
            // are mirror images, 10 wide and 8 high.
            if (up)
                p.addTriangle (a.getCentreX(), a.getY() + 2.0f, a.getRight() - 1.0f, a.getBottom() - 2.0f, a.getX() + 1.0f, a.getBottom() - 2.0f);
            else
                p.addTriangle (a.getX() + 1.0f, a.getY() + 2.0f, a.getRight() - 1.0f, a.getY() + 2.0f, a.getCentreX(), a.getBottom() - 2.0f);
            g.setColour (kSelected);
            g.fillPath (p);
        });
    // The track rows: the deck marks (a play triangle in a disc with the
    // deck's number), the menu button's three dots in each look, the tag
    // button's add and check, and the artwork placeholder.
    for (const int deck : { 1, 2 })
        ui::Image::registerNamed ("icon_brws_playdeck" + juce::String (deck), { 17.0, 17.0 }, [deck] (juce::Graphics& g, Area a) {
            g.setColour (juce::Colour (80, 248, 0));
            g.fillEllipse (a.reduced (0.5f));
            g.setColour (juce::Colours::black);
            g.setFont (juce::Font (a.getHeight() * 0.7f, juce::Font::bold));
            g.drawText (juce::String (deck), a, juce::Justification::centred, false);
        });
    const std::pair<const char*, juce::Colour> menus[] = { { "btn_brws_menu_1nrm", juce::Colour (230, 230, 230) },
                                                           { "btn_brws_menu_2slc", juce::Colour (255, 255, 255) },
                                                           { "btn_brws_menu_played_1nrm", juce::Colour (75, 124, 54) },
                                                           { "btn_brws_menu_play_1nrm", juce::Colour (80, 248, 0) } };
    // The capture colour = colour makes a real copy: before C++20 a structured binding cannot be
    // captured by its plain name, and a reference would point into menus, which ends with this
    // function.
    for (const auto& [name, colour] : menus)
        ui::Image::registerNamed (name, { 24.0, 24.0 }, [colour = colour] (juce::Graphics& g, Area a) {
            g.setColour (colour);
            const float dot = a.getWidth() * 0.14f;
            // The dots' centres fall at 0.25, 0.5 and 0.75 of the height, 6, 12 and 18 in 24; half
            // a dot is subtracted because fillEllipse takes the top left corner.
            for (int i = 0; i < 3; ++i)
                g.fillEllipse (a.getCentreX() - dot / 2.0f, a.getY() + a.getHeight() * (0.25f + 0.25f * (float) i) - dot / 2.0f, dot, dot);
        });
    ui::Image::registerNamed ("btn_brws_add_1nrm", { 24.0, 24.0 }, [] (juce::Graphics& g, Area a) {
        g.setColour (juce::Colour (200, 200, 200));
        g.drawEllipse (a.reduced (a.getWidth() * 0.1f), stroke (a, 0.06f));
        const float length = a.getWidth() * 0.4f, thick = stroke (a, 0.08f);
        g.fillRect (Area (length, thick).withCentre (a.getCentre()));
        g.fillRect (Area (thick, length).withCentre (a.getCentre()));
    });
    ui::Image::registerNamed ("btn_brws_check_1nrm", { 24.0, 24.0 }, [] (juce::Graphics& g, Area a) {
        g.setColour (kSelected);
        g.fillEllipse (a.reduced (a.getWidth() * 0.1f));
        juce::Path tick;
        // In 24 by 24 the tick runs from (7.2, 12) through (10.8, 15.6) to (17.28, 8.4), inside
        // the disc.
        tick.startNewSubPath (a.getX() + a.getWidth() * 0.3f, a.getCentreY());
        tick.lineTo (a.getX() + a.getWidth() * 0.45f, a.getY() + a.getHeight() * 0.65f);
        tick.lineTo (a.getX() + a.getWidth() * 0.72f, a.getY() + a.getHeight() * 0.35f);
        g.setColour (juce::Colours::white);
        g.strokePath (tick, juce::PathStrokeType (stroke (a, 0.08f)));
    });
    ui::Image::registerNamed ("img_brws_artwork_null", { 40.0, 40.0 }, [] (juce::Graphics& g, Area a) {
        g.setColour (juce::Colour (28, 28, 32));
        g.fillRect (a);
        // tracksGlyph paints in this colour; if the background's were still set, the note would
        // not show.
        g.setColour (juce::Colour (70, 70, 76));
        tracksGlyph (g, a);
    });
    // The navigation bar's close button: a white cross, drawn as is.
    ui::Image::registerNamed ("btn_brws_navi_cancel_1nrm_", { 14.0, 14.0 }, [] (juce::Graphics& g, Area a) {
        g.setColour (juce::Colours::white);
        // The arms run from corner to corner, and their thickness is fixed at 2 instead of growing
        // with the area as stroke() would make it.
        g.drawLine ({ a.getTopLeft(), a.getBottomRight() }, 2.0f);
        g.drawLine ({ a.getBottomLeft(), a.getTopRight() }, 2.0f);
    });
}

} // namespace browser
