/*
 * Draws the deck screen's buttons, icons, plates and logos in code and registers each drawing
 * under an image name and a size in points. registerAll does the registering, once per process;
 * the functions above it are the recipes, which take their measures largely from the area they are
 * given, so they scale with it. Some recipes set their own colours, while the glyphs passed to
 * registerButton start from the colour its recipe has set. Suffixes carry the look: _1nrm at rest,
 * _2slc selected, _3on and _4prs for further states.
 */
#include "DeckImages.h"

#include "Source/Platform/UI/Image.h"
#include "Source/screens/shell/Palette.h"

#include <algorithm>
#include <functional>

namespace deck
{

namespace
{
using Area = juce::Rectangle<float>;
using Glyph = std::function<void (juce::Graphics&, Area)>;

// The resting grey of the registerButton glyphs; iconColour and the headphone icon use a lighter
// 200.
const juce::Colour kNormal { 150, 150, 150 };

// A 30 × 30 button: the glyph in grey (normal) or in the accent colour
// over a dark disc (selected).
void registerButton (const juce::String& name, const Glyph& glyph)
{
    // Both looks are registered under two names, so "btn_rec" yields btn_rec_1nrm,
    // btn_rec_1nrm.png, btn_rec_2slc and btn_rec_2slc.png.
    for (const bool selected : { false, true })
    {
        const juce::String full = name + (selected ? "_2slc" : "_1nrm");
        // The glyph and the look are captured by value because the recipe may run after this call
        // and its loop variable are gone.
        const auto recipe = [glyph, selected] (juce::Graphics& g, Area a) {
            if (selected)
            {
                // The disc is painted first so that the glyph lies over it. Its inset is 6 % of
                // the width: 1.8 points on a 30-point button, leaving it 26.4 across.
                g.setColour (juce::Colour (40, 36, 90));
                g.fillEllipse (a.reduced (a.getWidth() * 0.06f));
            }
            // Set before the glyph runs, since glyphs such as jogGlyph draw in whatever colour is
            // current.
            g.setColour (selected ? shell::Palette::accent.brighter (0.4f) : kNormal);
            glyph (g, a);
        };
        ui::Image::registerNamed (full, { 30.0, 30.0 }, recipe);
        ui::Image::registerNamed (full + ".png", { 30.0, 30.0 }, recipe);
    }
}

void jogGlyph (juce::Graphics& g, Area a)
{
    // On 30 points the ring is 16.8 across with a 1.8 stroke, and the hub 3.6 across.
    g.drawEllipse (a.reduced (a.getWidth() * 0.22f), a.getWidth() * 0.06f);
    g.fillEllipse (a.withSizeKeepingCentre (a.getWidth() * 0.12f, a.getHeight() * 0.12f));
}

void wavesGlyph (juce::Graphics& g, Area a, bool vertical)
{
    const auto r = a.reduced (a.getWidth() * 0.22f);
    for (int i = 0; i < 5; ++i)
    {
        // (i * 3) % 5 runs through 0, 3, 1, 4, 2, so the bars get lengths of 0.30, 0.72, 0.44,
        // 0.86 and 0.58 of the width: uneven like a waveform, yet the same at each painting.
        const float length = r.getWidth() * (0.3f + 0.14f * (float) ((i * 3) % 5));
        const float step = r.getWidth() / 5.0f, thick = step * 0.55f;
        // Vertical waves stack the bars in y and centre them in x; horizontal ones swap the axes.
        // The width serves for both measures, which relies on a square area.
        if (vertical)
            g.fillRect (r.getCentreX() - length / 2.0f, r.getY() + step * (float) i, length, thick);
        else
            g.fillRect (r.getX() + step * (float) i, r.getCentreY() - length / 2.0f, thick, length);
    }
}

void automixGlyph (juce::Graphics& g, Area a)
{
    const auto r = a.reduced (a.getWidth() * 0.24f);
    juce::Path p;
    // After the line come the shaft thickness, head width and head length. On 30 points r is 15.6
    // high, so the heads span 1.95 to 7.41 and 8.97 to 14.43 down it and do not touch. The second
    // line has its ends swapped and so points left.
    p.addArrow ({ r.getX(), r.getY() + r.getHeight() * 0.3f, r.getRight(), r.getY() + r.getHeight() * 0.3f }, r.getHeight() * 0.1f,
                r.getHeight() * 0.35f, r.getWidth() * 0.3f);
    p.addArrow ({ r.getRight(), r.getY() + r.getHeight() * 0.75f, r.getX(), r.getY() + r.getHeight() * 0.75f }, r.getHeight() * 0.1f,
                r.getHeight() * 0.35f, r.getWidth() * 0.3f);
    g.fillPath (p);
}

void recordGlyph (juce::Graphics& g, Area a)
{
    g.drawEllipse (a.reduced (a.getWidth() * 0.2f), a.getWidth() * 0.05f);
    // Replaces the colour set by registerButton, so the dot stays red in both looks and only the
    // ring round it changes.
    g.setColour (juce::Colour (230, 40, 60));
    g.fillEllipse (a.reduced (a.getWidth() * 0.33f));
}

void hintGlyph (juce::Graphics& g, Area a)
{
    g.drawEllipse (a.reduced (a.getWidth() * 0.2f), a.getWidth() * 0.05f);
    g.setFont (juce::Font (a.getHeight() * 0.42f, juce::Font::bold));
    g.drawText ("?", a, juce::Justification::centred, false);
}

// The application's gear, a little smaller than the button.
void settingsGlyph (juce::Graphics& g, Area a)
{
    // The gear is looked up by name each time the glyph runs; the 18 % inset leaves it 19.2 points
    // across on a 30-point button.
    ui::Image::named ("btn_settings").drawIn (g, a.reduced (a.getWidth() * 0.18f).toDouble());
}

void controllerGlyph (juce::Graphics& g, Area a)
{
    // The body is 18 × 12 on a 30-point button. withWidth keeps the left edge and withLeft the
    // right one, so each gives a 12-point square at its own end, and the 20 % inset makes a
    // 7.2-point circle in it.
    const auto r = a.reduced (a.getWidth() * 0.2f, a.getHeight() * 0.3f);
    g.drawRoundedRectangle (r, 2.0f, a.getWidth() * 0.05f);
    g.drawEllipse (r.withWidth (r.getHeight()).reduced (r.getHeight() * 0.2f), a.getWidth() * 0.04f);
    g.drawEllipse (r.withLeft (r.getRight() - r.getHeight()).reduced (r.getHeight() * 0.2f), a.getWidth() * 0.04f);
}

// A word mark fitted across the area.
void wordMark (juce::Graphics& g, Area a, const juce::String& word, juce::Colour colour)
{
    g.setColour (colour);
    juce::Font font (a.getHeight() * 0.62f, juce::Font::bold | juce::Font::italic);
    // The font height follows the area first and shrinks only if the text is too wide, by the
    // ratio of allowed to measured width. In a 61 × 24 area it starts at 14.88; a word measuring
    // 80 against the allowed 57.95 would bring it down to about 10.78.
    const float wide = font.getStringWidthFloat (word);
    if (wide > a.getWidth() * 0.95f)
        font.setHeight (font.getHeight() * a.getWidth() * 0.95f / wide);
    g.setFont (font);
    g.drawText (word, a, juce::Justification::centred, false);
}

void logo (juce::Graphics& g, Area a)
{
    wordMark (g, a, "BRENMAR", juce::Colour (200, 200, 200));
}

// The placeholder art's logo: the word mark in grey across the middle third.
void artworkLogo (juce::Graphics& g, Area a)
{
    // In a 336-point image the strip is 201.6 × 67.2, and wordMark sizes the font to that strip,
    // not to the whole square.
    wordMark (g, a.withSizeKeepingCentre (a.getWidth() * 0.6f, a.getHeight() * 0.2f), "BRENMAR", juce::Colour (70, 70, 70));
}

void popupBody (juce::Graphics& g, Area a)
{
    g.setColour (juce::Colour (50, 50, 54));
    g.fillRoundedRectangle (a, 4.0f);
    g.setColour (juce::Colour (90, 90, 96));
    // A stroke is centred on its path, so half a point of inset keeps the one-point outline wholly
    // inside the image; without it the outer half would be cut off.
    g.drawRoundedRectangle (a.reduced (0.5f), 4.0f, 1.0f);
}

void popupBeak (juce::Graphics& g, Area a)
{
    juce::Path p;
    // The apex is at the top centre and the base spans the bottom edge. The fill is popupBody's
    // grey, so the two match where they meet.
    p.addTriangle (a.getCentreX(), a.getY(), a.getRight(), a.getBottom(), a.getX(), a.getBottom());
    g.setColour (juce::Colour (50, 50, 54));
    g.fillPath (p);
}

void generalButton (juce::Graphics& g, Area a, bool selected)
{
    g.setColour (selected ? juce::Colour (40, 36, 90) : juce::Colour (28, 28, 32));
    g.fillRoundedRectangle (a.reduced (1.0f), 4.0f);
    g.setColour (selected ? shell::Palette::accent : juce::Colour (60, 60, 64));
    // The one-point stroke covers 1 to 2 points from the edge, so its outer side meets the edge of
    // the fill, which is inset by 1.
    g.drawRoundedRectangle (a.reduced (1.5f), 4.0f, 1.0f);
}

void headphones (juce::Graphics& g, Area a, juce::Colour colour)
{
    const auto r = a.reduced (a.getWidth() * 0.22f);
    juce::Path arc;
    // Angles run clockwise from twelve o'clock, so the band goes from nine o'clock over the top to
    // three.
    arc.addCentredArc (r.getCentreX(), r.getCentreY(), r.getWidth() * 0.45f, r.getHeight() * 0.45f, 0.0f,
                       -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (a.getWidth() * 0.06f));
    // The cups hang from the ends of the band: both start at the centre height, and on a 32-point
    // image each is about 3.9 wide and 7.5 high.
    g.fillRoundedRectangle (r.getX(), r.getCentreY(), r.getWidth() * 0.22f, r.getHeight() * 0.42f, 1.5f);
    g.fillRoundedRectangle (r.getRight() - r.getWidth() * 0.22f, r.getCentreY(), r.getWidth() * 0.22f, r.getHeight() * 0.42f, 1.5f);
}

// The headphone-cue button's plate under its icon: a dark disc, ringed in
// the cue's orange while the cue is on.
void headphonePlate (juce::Graphics& g, Area a, bool on)
{
    const auto disc = a.reduced (a.getWidth() * 0.06f);
    g.setColour (juce::Colour (28, 28, 32));
    g.fillEllipse (disc);
    g.setColour (on ? juce::Colour (255, 162, 0) : juce::Colour (60, 60, 64));
    // 0.75 is half the thicker stroke, so the lit ring ends exactly at the disc's edge; the
    // thinner one stays a quarter point inside it.
    g.drawEllipse (disc.reduced (0.75f), on ? 1.5f : 1.0f);
}

// The wave-edit toggle's arrow: a chevron pointing down (the edit column
// closed, the toggle opens it) in grey, or up (open) in the accent colour.
void editArrow (juce::Graphics& g, Area a, bool open)
{
    const auto r = a.withSizeKeepingCentre (a.getWidth() * 0.4f, a.getHeight() * 0.22f);
    juce::Path chevron;
    // y grows downwards. Here top is the height of the chevron's two ends and tip that of its
    // middle point, so exchanging them turns the arrow over.
    const float top = open ? r.getBottom() : r.getY(), tip = open ? r.getY() : r.getBottom();
    chevron.startNewSubPath (r.getX(), top);
    chevron.lineTo (r.getCentreX(), tip);
    chevron.lineTo (r.getRight(), top);
    g.setColour (open ? shell::Palette::accent.brighter (0.4f) : juce::Colour (200, 200, 200));
    g.strokePath (chevron, juce::PathStrokeType (a.getWidth() * 0.08f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A pitch-bend button held: 100 points square, centred on the 31-point
// button, a glow in the accent colour fading out to the edge, a ring just
// round the button and its + or - in white over it.
void bendPressed (juce::Graphics& g, Area a, bool plus)
{
    const auto centre = a.getCentre();
    // The sizes below are hundredths of the width, which equal points at the registered size;
    // drawn 200 wide, the 31-unit disc is 62 across.
    const float unit = a.getWidth() / 100.0f;
    // A radial gradient whose second point lies on the rim, so the accent falls from 60 % opacity
    // at the centre to none at half the width. Ending in the transparent accent, and not in
    // another transparent colour, keeps the hue constant.
    juce::ColourGradient glow (shell::Palette::accent.withAlpha (0.6f), centre.x, centre.y, shell::Palette::accent.withAlpha (0.0f),
                               centre.x + a.getWidth() / 2.0f, centre.y, true);
    g.setGradientFill (glow);
    g.fillEllipse (a);
    g.setColour (shell::Palette::accent);
    // Painted over the glow. The 34-unit ring with its 1.5 stroke then spans diameters 32.5 to
    // 35.5, leaving a narrow gap round the disc, and the sign comes last so that nothing covers
    // it.
    g.fillEllipse (a.withSizeKeepingCentre (31.0f * unit, 31.0f * unit));
    g.setColour (shell::Palette::accent.brighter (0.5f));
    g.drawEllipse (a.withSizeKeepingCentre (34.0f * unit, 34.0f * unit), 1.5f * unit);
    g.setColour (juce::Colours::white);
    const float length = 12.0f * unit, thick = 2.5f * unit;
    g.fillRect (juce::Rectangle<float> (length, thick).withCentre (centre));
    // The minus bar serves both signs; the plus adds the same bar with its sides exchanged, about
    // the same centre.
    if (plus)
        g.fillRect (juce::Rectangle<float> (thick, length).withCentre (centre));
}

// A round 38-point button's plate: a dark disc ringed in grey, or in the
// accent colour while its panel is open.
void roundPlate (juce::Graphics& g, Area a, bool selected)
{
    // On 38 points this leaves a margin of 1.52 and a disc 34.96 across; the ring is inset as in
    // headphonePlate.
    const auto disc = a.reduced (a.getWidth() * 0.04f);
    g.setColour (juce::Colour (28, 28, 32));
    g.fillEllipse (disc);
    g.setColour (selected ? shell::Palette::accent : juce::Colour (70, 70, 76));
    g.drawEllipse (disc.reduced (0.75f), selected ? 1.5f : 1.0f);
}

// Shared by the performance, controller and master-tempo icons, so that a look has one colour
// across them.
juce::Colour iconColour (bool selected) { return selected ? shell::Palette::accent.brighter (0.4f) : juce::Colour (200, 200, 200); }

// The performance panel's icon: four pads, the deck's number over them.
void performanceIcon (juce::Graphics& g, Area a, int deck, bool selected)
{
    const auto r = a.withSizeKeepingCentre (a.getWidth() * 0.42f, a.getHeight() * 0.42f);
    // Two pads and a gap fill the side: on 38 points, 15.96 = 2 × 6.86 + 2.23, rounded. Below, i %
    // 2 is the column and i / 2 the row, so the last pad (3) sits at the bottom right.
    const float gap = r.getWidth() * 0.14f, pad = (r.getWidth() - gap) / 2.0f;
    g.setColour (iconColour (selected));
    for (int i = 0; i < 4; ++i)
        g.fillRoundedRectangle (r.getX() + (float) (i % 2) * (pad + gap), r.getY() + (float) (i / 2) * (pad + gap), pad, pad, pad * 0.2f);
    // The digit takes the dark grey of roundPlate's disc, so over the pads it looks cut out. Its
    // box is one pad in size at the centre, overlapping the inner corners of all four, and it must
    // be drawn after them.
    g.setColour (juce::Colour (28, 28, 32));
    g.setFont (juce::Font (pad * 0.95f, juce::Font::bold));
    g.drawText (juce::String (deck), r.withSizeKeepingCentre (pad, pad), juce::Justification::centred, false);
}

// The compact controller's icon: the controller outline.
void controllerIcon (juce::Graphics& g, Area a, bool selected)
{
    // Needed here because controllerGlyph sets no colour of its own. The 12 % inset below adds to
    // the glyph's own margins.
    g.setColour (iconColour (selected));
    controllerGlyph (g, a.reduced (a.getWidth() * 0.12f));
}

// The colour-effect button's plate, ringed in the accent colour while the
// deck's colour effect is on.
void colourEffectPlate (juce::Graphics& g, Area a, bool on)
{
    g.setColour (juce::Colour (28, 28, 32));
    g.fillRoundedRectangle (a.reduced (1.0f), 4.0f);
    // The fill is the same in both looks, unlike generalButton's, so the ring alone shows the
    // state.
    g.setColour (on ? shell::Palette::accent : juce::Colour (70, 70, 76));
    g.drawRoundedRectangle (a.reduced (1.5f), 4.0f, 1.0f);
}

// A small chevron pointing down.
// An XY pad's axis across the band `a` (along its height when vertical):
// a thin line in the pad's border colour with an arrowhead at each end.
void comboAxis (juce::Graphics& g, Area a, bool vertical)
{
    // Shaft and heads are sized from the band's short side. For the 340 × 9 image that is 9: the
    // shaft is 1.08 thick and the heads 7.2 wide and 5.4 long. The lower limit keeps the shaft
    // from thinning below 1 in a narrower band.
    const float thick = std::max (1.0f, (vertical ? a.getWidth() : a.getHeight()) * 0.12f);
    const float head = vertical ? a.getWidth() : a.getHeight();
    const auto from = vertical ? juce::Point<float> (a.getCentreX(), a.getBottom()) : juce::Point<float> (a.getX(), a.getCentreY());
    const auto to = vertical ? juce::Point<float> (a.getCentreX(), a.getY()) : juce::Point<float> (a.getRight(), a.getCentreY());
    juce::Path p;
    // One addArrow makes one head, so the same line is added in both directions and the shafts
    // coincide.
    p.addArrow ({ from, to }, thick, head * 0.8f, head * 0.6f);
    p.addArrow ({ to, from }, thick, head * 0.8f, head * 0.6f);
    g.setColour (juce::Colour (93, 93, 130));
    g.fillPath (p);
}

void selectArrow (juce::Graphics& g, Area a, juce::Colour colour, bool up = false)
{
    // The triangle is 6 × 3 in a 10-point image. Its flat side is at the top unless up is set,
    // with the apex midway along the opposite side.
    const auto r = a.withSizeKeepingCentre (a.getWidth() * 0.6f, a.getHeight() * 0.3f);
    juce::Path p;
    if (up)
        p.addTriangle (r.getX(), r.getBottom(), r.getRight(), r.getBottom(), r.getCentreX(), r.getY());
    else
        p.addTriangle (r.getX(), r.getY(), r.getRight(), r.getY(), r.getCentreX(), r.getBottom());
    g.setColour (colour);
    g.fillPath (p);
}

// The tempo fader's marks: a minus, a plus, and the centre's dot.
void tempoMark (juce::Graphics& g, Area a, int sign)
{
    g.setColour (juce::Colour (200, 200, 200));
    // On an 8-point mark the bar is 7.2 × 1.44. A negative sign gives the bar alone, a positive
    // one the cross, and zero draws the dot and returns before either.
    const float length = a.getWidth() * 0.9f, thick = std::max (1.0f, a.getHeight() * 0.18f);
    if (sign == 0)
    {
        g.fillEllipse (a.withSizeKeepingCentre (a.getWidth() * 0.5f, a.getHeight() * 0.5f));
        return;
    }
    g.fillRect (juce::Rectangle<float> (length, thick).withCentre (a.getCentre()));
    if (sign > 0)
        g.fillRect (juce::Rectangle<float> (thick, length).withCentre (a.getCentre()));
}

// The master-tempo button's icon: "MT" over a short line.
void masterTempoIcon (juce::Graphics& g, Area a, bool on)
{
    const auto r = a.reduced (a.getWidth() * 0.2f);
    g.setColour (iconColour (on));
    g.setFont (juce::Font (r.getHeight() * 0.55f, juce::Font::bold));
    // On 32 points r is 19.2 high. Trimming 3.84 off its bottom ends the text box above the line,
    // which starts about 2.3 from r's bottom and is 1.15 thick.
    g.drawText ("MT", r.withTrimmedBottom (r.getHeight() * 0.2f), juce::Justification::centred, false);
    g.fillRect (r.getX() + r.getWidth() * 0.2f, r.getBottom() - r.getHeight() * 0.12f, r.getWidth() * 0.6f, r.getHeight() * 0.06f);
}

// A pitch-bend button at rest: 100 points square centred on the 31-point
// button, a grey ring just round the button with its + or - inside.
void bendIdle (juce::Graphics& g, Area a, bool plus)
{
    const float unit = a.getWidth() / 100.0f;
    const auto centre = a.getCentre();
    g.setColour (juce::Colour (28, 28, 32));
    // The same 31-unit disc as in bendPressed, so a press does not resize the button. The ring, 30
    // units with a one-unit stroke, spans 29 to 31 and ends at the disc's edge.
    g.fillEllipse (a.withSizeKeepingCentre (31.0f * unit, 31.0f * unit));
    g.setColour (juce::Colour (70, 70, 76));
    g.drawEllipse (a.withSizeKeepingCentre (30.0f * unit, 30.0f * unit), 1.0f * unit);
    g.setColour (juce::Colour (200, 200, 200));
    const float length = 12.0f * unit, thick = 2.0f * unit;
    g.fillRect (juce::Rectangle<float> (length, thick).withCentre (centre));
    if (plus)
        g.fillRect (juce::Rectangle<float> (thick, length).withCentre (centre));
}

// The entry controller's pad-mode buttons, a row of segments: the left one
// ("l") rounded on its left, the right one ("r") on its right, the middle
// ones ("c") square. Dark at rest; the chosen mode ringed in the accent
// colour while its panel is closed and filled with it while open.
void entrySegment (juce::Graphics& g, Area a, char family, int look)
{
    const float radius = 5.0f;
    const auto r = a.reduced (0.5f);
    juce::Path plate;
    // The flags round the top-left, top-right, bottom-left and bottom-right corners in that order:
    // 'l' gives true, false, true, false, and 'c' leaves all four square.
    plate.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), radius, radius, family == 'l', family == 'r',
                               family == 'l', family == 'r');
    // look indexes both tables, so it must be 0, 1 or 2: at rest, chosen with the panel closed,
    // chosen with it open.
    const juce::Colour fills[] = { juce::Colour (28, 28, 32), juce::Colour (40, 36, 90), shell::Palette::accent };
    const juce::Colour edges[] = { juce::Colour (60, 60, 64), shell::Palette::accent, shell::Palette::accent.brighter (0.4f) };
    g.setColour (fills[look]);
    g.fillPath (plate);
    g.setColour (edges[look]);
    g.strokePath (plate, juce::PathStrokeType (1.0f));
}
} // namespace

void DeckImages::registerAll()
{
    // The flag lasts for the whole process, so later calls return at once and do not register the
    // names again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;

    // Each of these eight calls registers four names, 32 in all.
    registerButton ("btn_mode_jog", jogGlyph);
    registerButton ("btn_mode_hwave", [] (juce::Graphics& g, Area a) { wavesGlyph (g, a, false); });
    registerButton ("btn_mode_vwave", [] (juce::Graphics& g, Area a) { wavesGlyph (g, a, true); });
    registerButton ("btn_automix", automixGlyph);
    registerButton ("btn_rec", recordGlyph);
    registerButton ("btn_pophint", hintGlyph);
    registerButton ("btn_settings", settingsGlyph);
    registerButton ("btn_controller", controllerGlyph);
    ui::Image::registerNamed ("img_logo_qamo_header", { 61.0, 24.0 }, logo);
    ui::Image::registerNamed ("img_logo_beatport_header", { 61.0, 24.0 },
                              [] (juce::Graphics& g, Area a) { wordMark (g, a, "beatport", juce::Colour (148, 216, 45)); });
    ui::Image::registerNamed ("img_logo_SoundCloud_header", { 61.0, 24.0 },
                              [] (juce::Graphics& g, Area a) { wordMark (g, a, "SoundCloud", juce::Colour (255, 85, 0)); });
    ui::Image::registerNamed ("img_artwork_logo_gr", { 336.0, 336.0 }, artworkLogo);
    ui::Image::registerNamed ("img_tiko_artwork_logo_gr", { 350.0, 350.0 }, artworkLogo);
    // Registered under both spellings, with and without the extension, each as an entry of its
    // own.
    ui::Image::registerNamed ("img_popup_base.png", { 157.0, 54.0 }, popupBody);
    ui::Image::registerNamed ("img_popup_base", { 157.0, 54.0 }, popupBody);
    ui::Image::registerNamed ("img_popup_beak_t.png", { 28.0, 12.0 }, popupBeak);
    ui::Image::registerNamed ("btn_general_1nrm", { 58.0, 47.0 }, [] (juce::Graphics& g, Area a) { generalButton (g, a, false); });
    ui::Image::registerNamed ("btn_general_2slc", { 58.0, 47.0 }, [] (juce::Graphics& g, Area a) { generalButton (g, a, true); });
    // Plates and icons are separate images of the same 32-point size, so one laid over the other
    // lines up without an offset.
    ui::Image::registerNamed ("btn_moncue_1nrm", { 32.0, 32.0 }, [] (juce::Graphics& g, Area a) { headphonePlate (g, a, false); });
    ui::Image::registerNamed ("btn_moncue_2slc", { 32.0, 32.0 }, [] (juce::Graphics& g, Area a) { headphonePlate (g, a, true); });
    ui::Image::registerNamed ("icon_moncue_1nrm.png", { 32.0, 32.0 }, [] (juce::Graphics& g, Area a) { headphones (g, a, juce::Colour (200, 200, 200)); });
    ui::Image::registerNamed ("icon_moncue_2slc.png", { 32.0, 32.0 }, [] (juce::Graphics& g, Area a) { headphones (g, a, juce::Colour (255, 162, 0)); });
    ui::Image::registerNamed ("icon_arrow_1nrm", { 32.0, 32.0 }, [] (juce::Graphics& g, Area a) { editArrow (g, a, false); });
    ui::Image::registerNamed ("icon_arrow_2slc", { 32.0, 32.0 }, [] (juce::Graphics& g, Area a) { editArrow (g, a, true); });
    for (const bool selected : { false, true })
    {
        const juce::String look = selected ? "_2slc" : "_1nrm";
        ui::Image::registerNamed ("btn_round38" + look + ".png", { 38.0, 38.0 }, [selected] (juce::Graphics& g, Area a) { roundPlate (g, a, selected); });
        // Deck 1 selected gives icon_performance1_2slc.png. The performance icon shows the deck's
        // number, while the controller icon is the same drawing for both decks under two names.
        for (const int deck : { 1, 2 })
        {
            ui::Image::registerNamed ("icon_performance" + juce::String (deck) + look + ".png", { 38.0, 38.0 },
                                      [deck, selected] (juce::Graphics& g, Area a) { performanceIcon (g, a, deck, selected); });
            ui::Image::registerNamed ("icon_tiko" + juce::String (deck) + look + ".png", { 38.0, 38.0 },
                                      [selected] (juce::Graphics& g, Area a) { controllerIcon (g, a, selected); });
        }
        ui::Image::registerNamed ("btn_cfx" + look, { 32.0, 32.0 }, [selected] (juce::Graphics& g, Area a) { colourEffectPlate (g, a, selected); });
        ui::Image::registerNamed ("icon_mastertempo" + look, { 32.0, 32.0 }, [selected] (juce::Graphics& g, Area a) { masterTempoIcon (g, a, selected); });
    }
    for (const char family : { 'l', 'c', 'r' })
    {
        // The character is appended as a letter, so 'r' with look 2 becomes
        // btn_kzt410_general_r_3on. Three families with three looks make nine images.
        const juce::String stem = juce::String ("btn_kzt410_general_") + family;
        for (const int look : { 0, 1, 2 })
            ui::Image::registerNamed (stem + (look == 0 ? "_1nrm" : look == 1 ? "_2slc" : "_3on"), { 64.0, 46.0 },
                                      [family, look] (juce::Graphics& g, Area a) { entrySegment (g, a, family, look); });
    }
    ui::Image::registerNamed ("btn_kzt410_transitionfx_1nrm", { 105.0, 46.0 }, [] (juce::Graphics& g, Area a) { generalButton (g, a, false); });
    // The last argument turns the arrow up; it defaults to false, so the calls without it point
    // down.
    ui::Image::registerNamed ("icon_selectarrow_up10_wh", { 10.0, 10.0 }, [] (juce::Graphics& g, Area a) { selectArrow (g, a, juce::Colours::white, true); });
    ui::Image::registerNamed ("icon_selectarrow_down12_bk", { 12.0, 12.0 },
                              [] (juce::Graphics& g, Area a) { selectArrow (g, a, juce::Colour (112, 112, 112)); });
    // The XY effect panel's chooser arrows (on the effects' coloured
    // buttons) and its axes: a line across the band with an arrowhead at
    // each end (the compact panel asks for them with ".png").
    ui::Image::registerNamed ("icon_selectarrow_down10_bk", { 10.0, 10.0 }, [] (juce::Graphics& g, Area a) { selectArrow (g, a, juce::Colours::black); });
    // suffix is a juce::String so that adding it to a literal joins text; two bare literals cannot
    // be added.
    for (const juce::String suffix : { "", ".png" })
    {
        ui::Image::registerNamed ("img_comboarrow_h" + suffix, { 340.0, 9.0 }, [] (juce::Graphics& g, Area a) { comboAxis (g, a, false); });
        ui::Image::registerNamed ("img_comboarrow_v" + suffix, { 9.0, 171.0 }, [] (juce::Graphics& g, Area a) { comboAxis (g, a, true); });
    }
    ui::Image::registerNamed ("icon_tempo_minus.png", { 8.0, 8.0 }, [] (juce::Graphics& g, Area a) { tempoMark (g, a, -1); });
    ui::Image::registerNamed ("icon_tempo_center.png", { 8.0, 8.0 }, [] (juce::Graphics& g, Area a) { tempoMark (g, a, 0); });
    ui::Image::registerNamed ("icon_tempo_plus.png", { 8.0, 8.0 }, [] (juce::Graphics& g, Area a) { tempoMark (g, a, 1); });
    // The bend images are 100 points for a 31-point button, which leaves 34.5 on each side for the
    // pressed glow. The resting images share that size, so the button stays in place when one
    // replaces the other.
    ui::Image::registerNamed ("btn_tempo_plus_1nrm", { 100.0, 100.0 }, [] (juce::Graphics& g, Area a) { bendIdle (g, a, true); });
    ui::Image::registerNamed ("btn_tempo_minus_1nrm", { 100.0, 100.0 }, [] (juce::Graphics& g, Area a) { bendIdle (g, a, false); });
    ui::Image::registerNamed ("btn_tempo_plus_4prs", { 100.0, 100.0 }, [] (juce::Graphics& g, Area a) { bendPressed (g, a, true); });
    ui::Image::registerNamed ("btn_tempo_minus_4prs", { 100.0, 100.0 }, [] (juce::Graphics& g, Area a) { bendPressed (g, a, false); });
}

} // namespace deck
