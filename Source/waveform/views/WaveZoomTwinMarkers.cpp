// The two-deck zoom view's markers: phrases, cue, hot cues, loop, slicer
// slots and the play needles, each into its own drawer.

#include "WaveZoomTwinView.h"

#include "Source/Platform/Foundation/LocalizedString.h"

#include <cmath>

namespace waveform
{

namespace
{
using render::DrawColor;

const DrawColor kHotCueDrawColours[8] = {
    { 255, 11, 0, 255 },   { 69, 172, 219, 255 }, { 142, 220, 69, 255 }, { 170, 114, 255, 255 },
    { 48, 210, 155, 255 }, { 248, 110, 29, 255 }, { 47, 96, 254, 255 },  { 243, 230, 21, 255 },
};

// A label must match a name in hotcueRender's kPhrases exactly, or its text is not drawn.
struct PhraseLook
{
    DrawColor colour;
    const char* label; // null: no label texture of its own, drawn without one
};

// Genre 1 maps its phrase IDs one by one, while genres 2 and 3 share a map in which IDs 2 to 7 are
// all VERSE. Any other pair, such as genre 1 with ID 4, gives white and no label; its bar and
// diamond are still drawn.
PhraseLook phraseLook (int genre, int phraseID)
{
    const DrawColor white { 255, 255, 255, 255 };
    if (genre == 1)
        switch (phraseID)
        {
            case 1: return { { 128, 32, 0, 255 }, "INTRO" };
            case 2: return { { 128, 0, 128, 255 }, "UP" };
            case 3: return { { 128, 104, 64, 255 }, "DOWN" };
            case 5: return { { 11, 128, 0, 255 }, "CHORUS" };
            case 6: return { { 0, 128, 128, 255 }, "OUTRO" };
            default: return { white, nullptr };
        }
    if (genre == 2 || genre == 3)
    {
        if (phraseID == 1)
            return { { 128, 32, 0, 255 }, "INTRO" };
        if (phraseID >= 2 && phraseID <= 7)
            return { { 0, 0, 128, 255 }, "VERSE" };
        if (phraseID == 8)
            return { { 128, 121, 37, 255 }, "BRIDGE" };
        if (phraseID == 9)
            return { { 11, 128, 0, 255 }, "CHORUS" };
        if (phraseID == 10)
            return { { 0, 128, 128, 255 }, "OUTRO" };
        return { white, nullptr };
    }
    return { white, nullptr };
}

// n counts from 1, and the time is the entry's upper 32 bits. Returns 0 for a beat outside the
// list, so a caller cannot tell that from a beat at 0 ms.
int beatTime (const std::vector<std::uint64_t>& beats, int n)
{
    if (n < 1 || n > (int) beats.size())
        return 0;
    return (int) (std::uint32_t) (beats[(size_t) n - 1] >> 32);
}
} // namespace

// Lanes across the time axis (points), per layout and arrangement. A
// mirrored lane (deck 2 in the vertical layout) is returned from its far edge.
WaveZoomTwinView::Lane WaveZoomTwinView::markerLane (int deck) const
{
    const auto r = waveRect();
    // q is the room for one deck when both share half of the height: H 200 and D 10 give (100 -
    // 10) / 2 = 45.
    const float W = (float) r.getWidth(), H = (float) r.getHeight(), D = DistanceBetweenWave_, q = (H / 2 - D) / 2;
    switch (layout())
    {
        case 1:
            // With m_zoomHalf 2 both decks lie in the second half of the view, with 3 in the
            // first. H 200 and D 10 put the lanes for 2 at 119.5 and 170, each 20.5 long.
            if (m_zoomHalf == 2)
                return { deck == 0 ? H / 2 + 9.5f + D : H + 5 + D - q, q - 14.5f - D };
            if (m_zoomHalf == 3)
                return { deck == 0 ? 9.5f : D + 5 + q, q - 14.5f - D };
            return { deck == 0 ? 11.5f : H / 2 + 12.5f + D, H / 2 - 24 - D };
        case 2:
        {
            const float len = m_zoomHalf == 2 || m_zoomHalf == 3 ? W / 4 - 43.75f : W / 2 - 94.5f;
            if (m_zoomHalf == 2)
                return { deck == 0 ? W / 2 + 34.5f : W - 29 - len, len };
            if (m_zoomHalf == 3)
                return { deck == 0 ? 29.0f : W / 2 - 34.5f - len, len };
            // The decks mirror each other: with W 400, len is 105.5 and the lanes run from 46 to
            // 151.5 and from 248.5 to 354, each 46 points from its side.
            return { deck == 0 ? 46.0f : W - 46 - len, len };
        }
        default: return { 5.0f, H - 10 };
    }
}

// u is where the cue's triangle sits. For deck index 0 the lane runs on from u, but outside layout
// 0 it runs back from u for index 1; hotCueCalc works out where that line starts.
WaveZoomTwinView::Lane WaveZoomTwinView::hotCueLane (int deck) const
{
    const auto r = waveRect();
    const float W = (float) r.getWidth(), H = (float) r.getHeight(), D = DistanceBetweenWave_, q = (H / 2 - D) / 2;
    switch (layout())
    {
        case 1:
            if (m_zoomHalf == 2)
                return { deck == 0 ? H / 2 + D : H - 10.5f, q - D };
            if (m_zoomHalf == 3)
                return { deck == 0 ? 0.0f : H / 2 - 10.5f - D, q - D };
            return { deck == 0 ? 0.0f : H - 10.5f, H / 2 - D };
        case 2:
            if (m_zoomHalf == 2)
                return { deck == 0 ? W / 2 + 22.5f : W - 29, W / 4 - 20.75f };
            if (m_zoomHalf == 3)
                return { deck == 0 ? 17.0f : W / 2 - 34.5f, W / 4 - 20.75f };
            return { deck == 0 ? 34.0f : W - 46, W / 2 - 82.5f };
        default: return { 0.0f, H };
    }
}

// Unlike in hotCueLane, u is the lower coordinate for both decks. The needle reaches further than
// the marker lane: with W 400 in layout 2 and no half view, deck index 0 gets 21 to 177.5 here and
// 46 to 151.5 there.
WaveZoomTwinView::Lane WaveZoomTwinView::needleLane (int deck) const
{
    const auto r = waveRect();
    const float W = (float) r.getWidth(), H = (float) r.getHeight(), D = DistanceBetweenWave_, q = (H / 2 - D) / 2;
    switch (layout())
    {
        case 1:
            if (m_zoomHalf == 2)
                return { deck == 0 ? H / 2 + D : H + D - q, q - D };
            if (m_zoomHalf == 3)
                return { deck == 0 ? 0.0f : q + D, q - D };
            return { deck == 0 ? 0.0f : H / 2 + D, H / 2 - D };
        case 2:
        {
            const float len = m_zoomHalf == 2 || m_zoomHalf == 3 ? W / 4 - 23.25f : W / 2 - 43.5f;
            if (m_zoomHalf == 2)
                return { deck == 0 ? W / 2 + 25 : W - 19.5f - len, len };
            if (m_zoomHalf == 3)
                return { deck == 0 ? 19.5f : W / 2 - 25 - len, len };
            return { deck == 0 ? 21.0f : W - 21 - len, len };
        }
        default: return { 0.0f, H };
    }
}

// Draws one of two layers per call: with isBarDraw the coloured bars, otherwise the diamonds at
// the phrase starts and the labels. Both take their place from u and thickness, so outside layout
// 0 a change to either moves them together.
void WaveZoomTwinView::phraseDisplay (int deck, bool isBarDraw)
{
    if (host == nullptr || ! host->isDisplayPhrase[(size_t) deck])
        return;
    const auto phrases = host->PhraseArray[(size_t) deck];
    if (phrases.empty())
        return;
    const int mode = layout();
    const auto r = waveRect();
    const float W = (float) r.getWidth(), H = (float) r.getHeight(), D = DistanceBetweenWave_, q = (H / 2 - D) / 2;
    const float s = (float) scale(), L = waveLength(), off = deckOffset (deck);
    float u = 0, thickness = 4;
    // The bars lie along each deck's inner edge and face each other across the gap. With H 200, D
    // 10 and no half view, index 0 covers 81 to 90 and index 1 covers 110 to 119.
    if (mode == 1)
    {
        if (m_zoomHalf == 2)
            u = deck == 0 ? H - 4 - D - q : H + D - q;
        else if (m_zoomHalf == 3)
            u = deck == 0 ? q - 4 - D : q + D;
        else
            u = deck == 0 ? H / 2 - 9 - D : H / 2 + D, thickness = 9;
    }
    else if (mode == 2)
    {
        if (m_zoomHalf == 2)
            u = deck == 0 ? 3 * W / 4 - 7.25f : 3 * W / 4 + 3.75f, thickness = 9;
        else if (m_zoomHalf == 3)
            u = deck == 0 ? W / 4 - 12.75f : W / 4 - 1.75f, thickness = 9;
        else
            u = deck == 0 ? W / 2 - 34.5f : W / 2 + 22.5f, thickness = 12;
    }
    u *= s;
    const bool isDirect = mode != 2;
    const auto& m = decks[(size_t) deck];
    const int start = m.startWaveMsec, end = m.endWaveMsec;

    for (size_t i = 0; i < phrases.size(); ++i)
    {
        const bool last = i + 1 == phrases.size();
        const auto beats = host->beats (deck);
        const int ts = beatTime (beats, phrases[i].startPos);
        // A phrase ends where the next one starts; the last ends at the last beat in the list, and
        // songEndPos is not read.
        const int te = last ? beatTime (beats, (int) beats.size()) : beatTime (beats, phrases[i + 1].startPos);
        if (ts > end && te < start)
            break;
        if (! (ts < end && ts >= 0 && te > start))
            continue;
        // ps is the phrase's true start, which may lie before the window; pc and pe are clipped to
        // it. The bar needs the clipped pair, the diamond the true start.
        const float ps = (float) px (deck, ts, L) + off;
        const float pc = (float) px (deck, std::max (ts, start), L) + off;
        const float pe = (float) px (deck, std::min (te, end), L) + off;
        const auto look = phraseLook (phrases[i].genre, phrases[i].phraseID);
        m_drawColor[(size_t) deck] = look.colour;
        if (isBarDraw)
        {
            fillRect (pc - 0.5f * s, u, pe - pc, thickness * s, deck, isDirect, phraseRects);
            continue;
        }

        // A phrase that began well before the window has its diamond held about 6 points before
        // the lane, so that its tip just reaches the edge: at scale 2 the centre is at off - 12
        // and the tip at off.
        const float x = std::max (ps, (float) -(int) (6 * s) + off);
        // Centres the 12-point diamond on the bar: thickness 9 puts its top 1.5 points above u and
        // its middle at u + 4.5. The white diamond, 8 points high, shares that middle and leaves a
        // black rim.
        const float y = mode == 0 ? -2 * s : u + s * (thickness / 2 - 6);
        m_drawColor[(size_t) deck] = { 0, 0, 0, 255 };
        fillTriangle (x, y, x - 6 * s, y + 6 * s, x + 6 * s, y + 6 * s, deck, isDirect, phraseTriangles);
        fillTriangle (x, y + 12 * s, x - 6 * s, y + 6 * s, x + 6 * s, y + 6 * s, deck, isDirect, phraseTriangles);
        const float y2 = mode == 0 ? 0.0f : u + s * (thickness / 2 - 4);
        m_drawColor[(size_t) deck] = { 255, 255, 255, 255 };
        fillTriangle (x, y2, x - 4 * s, y2 + 4 * s, x + 4 * s, y2 + 4 * s, deck, isDirect, phraseTriangles);
        fillTriangle (x, y2 + 8 * s, x - 4 * s, y2 + 4 * s, x + 4 * s, y2 + 4 * s, deck, isDirect, phraseTriangles);

        // Phrases outside the table have no label texture: no label.
        if (look.label == nullptr || (mode == 1 && (m_zoomHalf == 2 || m_zoomHalf == 3)))
            continue;
        const juce::String text (look.label);
        const float n = (float) text.length();
        const float lw = mode == 0 ? 6 * s : 9 * s, lh = mode == 0 ? 8 * s : 12 * s;
        const float labelY = mode == 1 ? u - 2.5f * s : mode == 0 ? -2 * s : (m_zoomHalf == 2 || m_zoomHalf == 3) ? u - 2 * s : u - 0.5f * s;
        float xl = pc;
        // When the visible end is too near the edge for the whole label, the label slides out with
        // its phrase. At scale 1 with 9-pixel letters INTRO needs 12 + 6 * 9 = 66, so pe 40 and pc
        // 0 put xl at -26.
        if (pe - (12 * s + (n + 1) * lw) < 0)
            xl = pe + xl - (float) ((int) (12 * s) + (int) ((n + 1) * lw));
        // Measures the phrase's full length, not its clipped part, so the choice does not change
        // as the phrase scrolls. INTRO needs 8 letter widths, 72 pixels at 9 each. The last phrase
        // skips this test.
        if (! last && m.widthWaveMsec != 0)
        {
            const int next = beatTime (beats, phrases[i + 1].startPos);
            if ((float) (int) ((double) (next - ts) * s * L / m.widthWaveMsec) < lw * (n + 3))
                continue;
        }
        hotcueRender (text, xl + 7 * s + 4 * s * s, labelY, lw, lh, isDirect, false);
    }
}

void WaveZoomTwinView::cueDisplay (int deck)
{
    const auto& m = decks[(size_t) deck];
    const int cue = m.CueInTime;
    // A negative cue time is dropped even when the window starts before 0, and a cue exactly on
    // either end of the window is not drawn.
    if (! (m.startWaveMsec < cue && cue >= 0 && cue < m.endWaveMsec))
        return;
    const int mode = layout();
    const auto r = waveRect();
    const float W = (float) r.getWidth(), H = (float) r.getHeight(), D = DistanceBetweenWave_, q = (H / 2 - D) / 2;
    const float s = (float) scale();
    const float x = (float) px (deck, cue, waveLength()) + deckOffset (deck);
    float u0 = H - 9;
    if (mode == 1)
        u0 = m_zoomHalf == 2 ? (deck == 0 ? H - D - q - 10.5f : H + D - q - 1.5f)
           : m_zoomHalf == 3 ? (deck == 0 ? q - D - 10.5f : q + D - 1.5f)
                             : (deck == 0 ? H / 2 - D - 10.5f : H / 2 + D - 1.5f);
    else if (mode == 2)
        u0 = m_zoomHalf == 2 ? (deck == 0 ? 3 * W / 4 - 7.25f : 3 * W / 4 + 12.75f)
           : m_zoomHalf == 3 ? (deck == 0 ? W / 4 - 12.75f : W / 4 + 7.25f)
                             : (deck == 0 ? W / 2 - 46.5f : W / 2 + 46.5f);
    u0 *= s;
    const bool isDirect = mode != 2;
    auto& c = m_drawColor[(size_t) deck];
    const DrawColor black { 0, 0, 0, 255 }, cueColour { 255, 153, 51, 255 };
    const auto tri = [&] (float x0, float y0, float x1, float y1, float x2, float y2)
    { fillTriangle (x0, y0, x1, y1, x2, y2, deck, isDirect, cueTriangles); };
    // Each triangle's base lies at the gap and its tip points into the deck's own wave. The black
    // one reaches 1.5 points further at tip and base, so it shows as a rim.
    if (mode == 1)
    {
        const float v = u0 + 1.5f * s;
        c = black;
        if (deck == 0)
            tri (x, u0, x - 8 * s, u0 + 12 * s, x + 8 * s, u0 + 12 * s);
        else
            tri (x, u0 + 12 * s, x - 8 * s, u0, x + 8 * s, u0);
        c = cueColour;
        if (deck == 0)
            tri (x, v, x - 6 * s, v + 9 * s, x + 6 * s, v + 9 * s);
        else
            tri (x, v + 9 * s, x - 6 * s, v, x + 6 * s, v);
    }
    else if (mode == 2)
    {
        const float sign = deck == 0 ? 1.0f : -1.0f;
        const float v = u0 - sign * 1.5f * s;
        c = black;
        tri (x, v, x - 8 * s, v + sign * 12 * s, x + 8 * s, v + sign * 12 * s);
        c = cueColour;
        tri (x, u0, x - 6 * s, u0 + sign * 9 * s, x + 6 * s, u0 + sign * 9 * s);
    }
    else
    {
        const float v = u0 + 0.75f * s, w = v + 0.75f * s;
        c = black;
        tri (x, v, x - 6 * s, v + 9 * s, x + 6 * s, v + 9 * s);
        c = cueColour;
        tri (x, w, x - 5 * s, w + 7.5f * s, x + 5 * s, w + 7.5f * s);
    }
}

void WaveZoomTwinView::hotCueDisplay (int deck)
{
    for (int i = 0; i < 8; ++i)
        hotCueCalc (deck, i, decks[(size_t) deck].HotCueInTime[(size_t) i]);
}

void WaveZoomTwinView::hotCueCalc (int deck, int index, int inTime)
{
    const auto& m = decks[(size_t) deck];
    if (! (m.startWaveMsec < inTime && inTime >= 0 && inTime < m.endWaveMsec))
        return;
    const int mode = layout();
    const float s = (float) scale();
    const float x = (float) px (deck, inTime, waveLength()) + deckOffset (deck);
    // hotcueRender finds the texture by comparing this text with the same eight lookups, so the
    // key must be built alike in both places.
    const auto label = platform::LocalizedString::get ("BasicHotCue" + juce::String::charToString ((juce::juce_wchar) ('A' + index)));
    const int state = host != nullptr ? host->HotCueOn[(size_t) deck][(size_t) index] : 0;
    const DrawColor colour = state == 1 ? kHotCueDrawColours[index] : state == 2 ? DrawColor { 255, 140, 0, 255 } : DrawColor { 255, 255, 255, 255 };
    const bool loopLabel = state == 2;
    auto& c = m_drawColor[(size_t) deck];
    const bool isDirect = mode != 2;

    if (mode == 0)
    {
        const auto r = waveRect();
        const float H = (float) r.getHeight() * s;
        c = { 0, 0, 0, 76 };
        fillRect (x - 2 * s, 0, 4 * s, H, deck, true, hotcueRects);
        c = colour;
        fillRect (x - 1 * s, 0, 2 * s, H, deck, true, hotcueRects);
        hotcueRender (label, x + 2 * s, H - 9 * s, 7 * s, 9 * s, true, loopLabel);
        return;
    }
    const auto lane = hotCueLane (deck);
    const float u = lane.u * s, h = lane.length * s;
    // For index 1 the line ends 12 points past u, level with the base of the black triangle. In
    // layout 1 with H 200, D 10, scale 1 and no half view, u 189.5 and length 90 give a line from
    // 111.5 to 201.5.
    const float from = deck == 0 ? u : u - h + 12 * s;
    c = { 0, 0, 0, 76 };
    fillRect (x - 2 * s, from, 4 * s, h, deck, isDirect, hotcueRects);
    c = colour;
    fillRect (x - 1 * s, from, 2 * s, h, deck, isDirect, hotcueRects);
    const auto tri = [&] (float x0, float y0, float x1, float y1, float x2, float y2)
    { fillTriangle (x0, y0, x1, y1, x2, y2, deck, isDirect, hotcueTriangles); };
    // The tip points from the outer edge into the wave, the opposite way to the cue marker's,
    // again with a 1.5-point black rim.
    c = { 0, 0, 0, 255 };
    if (deck == 0)
        tri (x, u + 10.5f * s, x - 8 * s, u - 1.5f * s, x + 8 * s, u - 1.5f * s);
    else
        tri (x, u, x - 8 * s, u + 12 * s, x + 8 * s, u + 12 * s);
    c = colour;
    if (deck == 0)
        tri (x, u + 9 * s, x - 6 * s, u, x + 6 * s, u);
    else
        tri (x, u + 1.5f * s, x - 6 * s, u + 10.5f * s, x + 6 * s, u + 10.5f * s);
    if (mode == 1)
        hotcueRender (label, x + 8 * s, u - 2 * s, 9 * s, 12 * s, true, loopLabel);
    else
        hotcueRender (label, x - 6 * s, deck == 0 ? u - 14 * s : u + 14 * s, 9 * s, 12 * s, false, loopLabel);
}

// Picks a texture from the text: 0 to 7 for hot cues A to H, 8 to 15 for the same cues as loops,
// 16 to 19 and 25 to 27 for phrase names. t runs along the time axis, u across it.
void WaveZoomTwinView::hotcueRender (const juce::String& text, float t, float u, float w, float h, bool isDirect, bool loop)
{
    int index = -1;
    for (int i = 0; i < 8 && index < 0; ++i)
        if (text == platform::LocalizedString::get ("BasicHotCue" + juce::String::charToString ((juce::juce_wchar) ('A' + i))))
            index = i;
    static const std::pair<const char*, int> kPhrases[] = { { "INTRO", 16 }, { "UP", 17 }, { "DOWN", 18 }, { "VERSE", 19 },
                                                            { "BRIDGE", 25 }, { "CHORUS", 26 }, { "OUTRO", 27 } };
    for (const auto& [name, id] : kPhrases)
        if (index < 0 && text == name)
            index = id;
    if (index < 0)
        return; // no texture of its own: nothing is drawn
    // Cue C as a loop becomes 2 + 8 = 10. The shift would apply to phrase names too, so they must
    // be passed with loop false.
    if (loop)
        index += 8;
    if (index > 27)
        return;

    // The textures are made at the size they are drawn (see
    // initializeTextureAndDrawer): a quad at whole pixels and scale 1 is a
    // plain copy, where a scaled one goes through the general transform.
    juce::ignoreUnused (w, h);
    const float scaleX = 1.0f, scaleY = 1.0f;
    const int drawer = index < 16 ? textureDrawerHotcue : textureDrawerPhrase;
    const int texture = m_textureID[(size_t) index];
    // In the vertical layout time runs along y, so the two coordinates change places. Phrase names
    // are also turned by 90, while cue letters stay upright.
    if (isDirect)
        metalView->drawTexture (drawer, texture, t, u, scaleX, scaleY);
    else
        metalView->drawTexture (drawer, texture, u, t, scaleX, scaleY, index < 16 ? 0 : 90);
}

void WaveZoomTwinView::loopDisplay (int deck)
{
    const auto& m = decks[(size_t) deck];
    if (! (m.LoopInTime >= 0 && m.LoopInTime < m.LoopOutTime))
        return;
    m_drawColor[(size_t) deck] = m.LoopActive ? DrawColor { 255, 163, 0, 76 } : DrawColor { 255, 255, 255, 51 };
    const float s = (float) scale(), L = waveLength();
    const auto r = waveRect();
    const int extent = (int) ((layout() == 2 ? r.getHeight() : r.getWidth()) * s);
    // Clipped in the lane's own pixels, before deckOffset is added: edges at -40 and 120 give a
    // rectangle from 0, 120 wide.
    const int left = std::max (0, px (deck, m.LoopInTime, L));
    const int right = std::min (px (deck, m.LoopOutTime, L), extent);
    const auto lane = markerLane (deck);
    fillRect ((float) left + deckOffset (deck), lane.u * s, (float) (right - left), lane.length * s, deck, layout() != 2, loopRects);
}

// Draws the slots first, then the play needle, then the background needle. Slot k runs from entry
// k to k + 1, so with the slicer on pos must hold one boundary more than there are slots: nine
// from kSlot0 in layouts 0 and 1, five in layout 2.
void WaveZoomTwinView::slicerMode (int deck, const int* pos)
{
    const auto& m = decks[(size_t) deck];
    const float Lpx = needleWaveLength() * (float) scale();
    float needle = Lpx / 2;
    auto& touch = touchView (deck);
    if (pos[kSlicer] == 4 || pos[kSlicer] == 8)
    {
        touch.SlicerOn = true;
        const int mode = layout();
        const int slots = mode == 2 ? 4 : mode == 0 || mode == 1 ? 8 : 0;
        for (int k = 0; k < slots; ++k)
            slicerDisplay (deck, pos[kPlay], pos[kSlot0 + k], pos[kSlot0 + k + 1]);
        // When the window covers less time than widthWaveMsec at the track's start, only the
        // distance from its end gives the right place. With Lpx 800, width 4000, end 3000 and play
        // 1000 the needle lies at 800 - 400 = 400; measured from a start of 0 it would be at 200.
        if (m.widthWaveMsec != 0)
            needle = m.startWaveMsec < 1 ? Lpx - Lpx * (float) (m.endWaveMsec - pos[kPlay]) / (float) m.widthWaveMsec
                                         : Lpx * (float) (pos[kPlay] - m.startWaveMsec) / (float) m.widthWaveMsec;
    }
    else
        touch.SlicerOn = false;
    playNeedle (deck, pos, needle);
    backgroundPlayNeedle (deck);
}

void WaveZoomTwinView::slicerDisplay (int deck, int play, int a, int b)
{
    const auto& m = decks[(size_t) deck];
    const int B = m.BackPlayTime;
    auto& c = m_drawColor[(size_t) deck];
    // The slot being played wins over the one holding the background position. Slots include their
    // start but not their end, so with boundaries 0, 500 and 1000 a time of 500 belongs to the
    // second slot alone.
    if (a <= play && play < b)
        c = { 0, 0, 255, 76 };
    else if (m.startWaveMsec < B && 0 < B && B < m.endWaveMsec && a <= B && B < b)
        c = { 255, 255, 255, 76 };
    else
        c = { 0, 255, 209, 76 };
    const float s = (float) scale(), L = waveLength(), off = deckOffset (deck);
    const auto r = waveRect();
    const int extent = (int) ((layout() == 2 ? r.getHeight() : r.getWidth()) * s);
    const int left = std::max (0, px (deck, a, L));
    const int right = std::min (px (deck, b, L), extent);
    const auto lane = markerLane (deck);
    const bool isDirect = layout() != 2;
    const float u = lane.u * s, len = lane.length * s, x = (float) left + off;
    fillRect (x, u, (float) (right - left), len, deck, isDirect, slicerRects);
    // Marks the slot's left boundary only, as a 1-point line on a 3-point black one; the right
    // boundary comes from the next slot.
    c = { 0, 0, 0, 255 };
    fillRect (x - 1.5f * s, u, 3 * s, len, deck, isDirect, slicerRects);
    c = { 0, 255, 209, 255 };
    fillRect (x - 0.5f * s, u, s, len, deck, isDirect, slicerRects);
}

void WaveZoomTwinView::playNeedle (int deck, const int* pos, float needle)
{
    const float s = (float) scale();
    const float X = needle + deckOffset (deck);
    const auto lane = needleLane (deck);
    const bool isDirect = layout() != 2;
    auto& c = m_drawColor[(size_t) deck];
    c = { 0, 0, 0, 76 };
    fillRect (X - 2 * s, lane.u * s, 4 * s, lane.length * s, deck, isDirect, needleRects);
    // The first match decides: slicer, then slip mode, then play state. Without a host the play
    // mode is 0, which ends in red.
    if (pos[kSlicer] == 4 || pos[kSlicer] == 8)
        c = { 255, 224, 0, 127 };
    else if (host != nullptr && host->isSlipMode (deck))
        c = { 255, 224, 0, 255 };
    else
    {
        const auto mode = host != nullptr ? host->playMode (deck) : 0u;
        const bool playing = mode == 0x110 || mode == 0x1010 || mode == 0x1110 || mode == 0x10110;
        const bool held = host != nullptr && (host->NeedleSearching[(size_t) deck] || host->JogTouchScrachSpining[(size_t) deck]);
        c = playing && ! held ? DrawColor { 255, 255, 255, 255 } : DrawColor { 255, 0, 0, 255 };
    }
    fillRect (X - s, lane.u * s, 2 * s, lane.length * s, deck, isDirect, needleRects);
}

void WaveZoomTwinView::backgroundPlayNeedle (int deck)
{
    const auto& m = decks[(size_t) deck];
    const int B = m.BackPlayTime;
    // Equal times would put this needle over the play needle, and a zero width would divide by
    // zero below.
    if (B == m.PlayTime || ! (m.startWaveMsec < B && B > 0 && B < m.endWaveMsec) || m.widthWaveMsec == 0)
        return;
    const float s = (float) scale();
    const int mode = layout();
    // Time into the window as whole pixels: 1000 ms of 4000 at scale 2 and a length of 400 points
    // give 1000 * 2 * 400 / 4000 = 200.
    const float along = mode >= 0 && mode <= 2 ? (float) (int) ((double) (B - m.startWaveMsec) * s * needleWaveLength() / m.widthWaveMsec) : 0.0f;
    const float X = along + deckOffset (deck);
    const auto lane = needleLane (deck);
    const bool isDirect = mode != 2;
    auto& c = m_drawColor[(size_t) deck];
    c = { 0, 0, 0, 76 };
    fillRect (X - 2 * s, lane.u * s, 4 * s, lane.length * s, deck, isDirect, needleRects);
    c = { 255, 255, 255, 153 };
    fillRect (X - s, lane.u * s, 2 * s, lane.length * s, deck, isDirect, needleRects);
}

} // namespace waveform
