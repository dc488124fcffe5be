/*
 * Draws the waves, beat grid and markers of two decks into one Metal view and lays a touch layer
 * over each deck. onZoom takes both decks' arrays and positions, and sameAsBuilt compares them and
 * the view state with the last build, so an unchanged frame costs no redraw work. A changed one is
 * rebuilt from the background up. tag arranges the touch layers, while layout() chooses how the
 * picture is drawn. Clearing built forces the next onZoom to rebuild, which is needed whenever the
 * picture or its drawers are reset.
 */
#include "WaveZoomTwinView.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace waveform
{

namespace
{
const GLESTwinColor kBlack { 0.0f, 0.0f, 0.0f, 1.0f };
const GLESTwinColor kGradientTop { 0.0f, 0.0f, 0.0f, 0.5f };
const GLESTwinColor kGradientBottom { 1.0f, 1.0f, 1.0f, 0.0f };
const GLESTwinColor kHalfWhite { 1.0f, 1.0f, 1.0f, 0.5f };
constexpr render::DrawColor kBackground { 15, 15, 15, 255 };
// Where deck 2's jog strip starts, as a share of the screen width: 352 points on a 667 point
// screen.
constexpr float kDeckStripShare = 352.0f / 667.0f;

ui::Rect rectXY (double x, double y, double w, double h, ui::Size base, bool self, bool parent)
{
    return shell::SizeCompatibility::RectMake_XY (x, y, w, h, base, self, parent);
}
} // namespace

WaveZoomTwinView::WaveZoomTwinView (ui::Rect frame, WaveZoomTwinHost* h, const Widths& w)
    : ui::View (frame), widths (w), host (h)
{
    const auto compact = rectXY (50, 5, 567, 241, { 667, 251 }, true, true);
    // The comparison is exact, so only a height equal to the one the size helper gives for this
    // layout gets the wider gap. onZoomBack and the wave geometry all read this value.
    DistanceBetweenWave_ = frame.getHeight() == compact.getHeight() ? 1.5f : 1.0f;

    metalView = std::make_shared<render::MetalView> (ui::Rect { 0, 0, frame.getWidth(), frame.getHeight() });
    metalView->setDrawerDelegate (this);
    // The picture takes no touches itself; the two layers added after it do.
    metalView->userInteractionEnabled = false;
    addSubview (metalView);
    // Needs metalView, which it clears and may draw, so it comes after the view is made.
    onZoomClear();

    touchView0 = std::make_shared<WaveZoomTwinTouchView> (host);
    touchView1 = std::make_shared<WaveZoomTwinTouchView> (host);
    const double width = frame.getWidth(), height = frame.getHeight();
    const auto jogStrip = rectXY (45, 31, 577, 26, { 667, 57 }, true, true);
    // At the horizontal width both layers keep their default frames here; setFrame or
    // layoutTouchViews places them by tag.
    if (width == widths.Hwidth)
    {
    }
    else if (width == std::floor (jogStrip.getWidth()))
    {
        const double screenW = host != nullptr ? host->screenWidth() : 667.0;
        touchView0->setFrame ({ 0, 0, widths.Jwidth, height });
        touchView1->setFrame ({ screenW * kDeckStripShare, 0, widths.Jwidth, height });
    }
    else
    {
        // Leaves a 3 point gap in the middle: a width of 603 gives lanes of 300 starting at 0 and
        // 303.
        touchView0->setFrame ({ 0, 0, width / 2 - 1.5, height });
        touchView1->setFrame ({ width / 2 + 1.5, 0, width / 2 - 1.5, height });
    }
    // The layers derive their deck index from these tags, so 1 must go to the first deck and 2 to
    // the second.
    touchView0->tag = 1;
    touchView1->tag = 2;
    addSubview (touchView0);
    addSubview (touchView1);
}

WaveZoomTwinView::~WaveZoomTwinView()
{
    // The Metal view is shared and may outlive this object, while its delegate is this very
    // object, so the link is cut here.
    metalView->releaseDrawerDelegate (this);
}

double WaveZoomTwinView::scale() const { return ui::Screen::scale(); }

// Without a host the view's own tag decides, as it uses the same numbering: 0 jog, 1 horizontal, 2
// vertical.
int WaveZoomTwinView::layout() const { return host != nullptr ? host->displayMode() : tag; }

void WaveZoomTwinView::setFrame (ui::Rect newFrame)
{
    ui::View::setFrame (newFrame);
    // The layers are made in the constructor, so a null pointer here means it has not finished.
    if (metalView == nullptr)
        return;
    metalView->setFrame ({ 0, 0, newFrame.getWidth(), newFrame.getHeight() });
    // The number of pixel columns depends on the size, so the old picture no longer fits; the
    // background is laid again at the new size.
    onZoomClear();
    if (touchView0 == nullptr)
        return;
    // The full arrangement's layers; setZoomHalf puts its own back.
    const double W = width(), H = height();
    if (tag == 1)
    {
        // The standard height uses the rectangles scaled from a 567 by 208 design. Other heights
        // are split in two: 208 would give lanes of 100 starting at 0 and 105.
        const bool standard = H == rectXY (50, 5, 567, 208, { 667, 218 }, true, true).getHeight();
        const auto wave = [] (double y)
        { return shell::SizeCompatibility::RectMake_WAVE (0, (float) y, 567, 103, { 567, 208 }); };
        touchView0->setFrame (standard ? wave (0) : ui::Rect { 0, 0, W, H / 2 - 4 });
        touchView1->setFrame (standard ? wave (105) : ui::Rect { 0, H / 2 + 1, W, H / 2 - 4 });
    }
    else if (tag == 2)
    {
        touchView0->setFrame ({ 0, 0, W / 2 - 1.5, H });
        touchView1->setFrame ({ W / 2 + 1.5, 0, W / 2 - 1.5, H });
    }
    else if (tag == 0)
    {
        touchView0->setFrame ({ 0, 0, widths.Jwidth, H });
        touchView1->setFrame ({ (host != nullptr ? host->screenWidth() : 667.0) * kDeckStripShare, 0, widths.Jwidth, H });
    }
}

void WaveZoomTwinView::setZoomHalf (int arrangement)
{
    // No clear is needed for the picture: the arrangement is part of the key in sameAsBuilt, so
    // the next onZoom sees the change and rebuilds.
    m_zoomHalf = arrangement;
    layoutTouchViews();
}

void WaveZoomTwinView::layoutTouchViews()
{
    if (touchView0 == nullptr)
        return;
    const double W = width(), H = height();
    const bool standard = tag == 1 && H == rectXY (50, 5, 567, 208, { 667, 218 }, true, true).getHeight();
    const auto wave = [] (double x, double y, double w, double h)
    { return shell::SizeCompatibility::RectMake_WAVE (x, y, w, h, { 567, 208 }); };
    const auto label = [] (double x, double y, double w, double h) { return rectXY (x, y, w, h, { 667, 218 }, false, true); };
    const double screenW = host != nullptr ? host->screenWidth() : 667.0;

    ui::Rect r0, r1, l1, l2;
    bool labels = tag == 1 || tag == 2;
    // Arrangement 3 puts both decks in the first half of the view, and 2 puts them in the second
    // half; other values give each deck a half of its own.
    if (m_zoomHalf == 3 && tag == 1)
    {
        r0 = standard ? wave (0, 0, 567, 50.5) : ui::Rect { 0, 0, W, H / 4 - 2 };
        // The lanes touch each other: with H 208 they cover 0 to 50 and 50 to 100.
        r1 = standard ? wave (0, 52.5, 567, 50.5) : ui::Rect { 0, H / 4 - 2, W, H / 4 - 2 };
        l1 = label (253, 15, 70, 26);
        l2 = label (253, 72, 70, 26);
    }
    else if (m_zoomHalf == 3)
    {
        // Tags other than 1 split along the width instead: W 603 gives 0 to 150 and 150 to 300.
        r0 = { 0, 0, W / 4 - 0.75, H };
        r1 = { W / 4 - 0.75, 0, W / 4 - 0.75, H };
        l1 = label (73, 77, 100, 28);
        l2 = label (210, 77, 100, 28);
    }
    else if (m_zoomHalf == 2 && tag == 1)
    {
        r0 = standard ? wave (0, 105, 567, 50.5) : ui::Rect { 0, H / 2 + 1, W, H / 4 - 2 };
        // With H 208 the lanes cover 105 to 155 and 155 to 205, the lower half.
        r1 = standard ? wave (0, 157.5, 567, 50.5) : ui::Rect { 0, H / 2 + 1 + H / 4 - 2, W, H / 4 - 2 };
        l1 = label (253, 120, 70, 26);
        l2 = label (253, 177, 70, 26);
    }
    else if (m_zoomHalf == 2)
    {
        r0 = { W / 2 + 1.5, 0, W / 4 - 0.75, H };
        // With W 603 the lanes cover 303 to 453 and 453 to 603, the right half.
        r1 = { W / 2 + 1.5 + W / 4 - 0.75, 0, W / 4 - 0.75, H };
        l1 = label (357, 77, 100, 28);
        l2 = label (493, 77, 100, 28);
    }
    else if (tag == 1)
    {
        r0 = standard ? wave (0, 0, 567, 103) : ui::Rect { 0, 5, W, H / 2 - 6 };
        r1 = standard ? wave (0, 105, 567, 103) : ui::Rect { 0, H / 2 + 2, W, H / 2 - 6 };
        l1 = label (253, 77, 70, 21);
        l2 = label (253, 120, 70, 21);
    }
    else if (tag == 2)
    {
        r0 = { 0, 0, W / 2 - 1.5, H };
        r1 = { W / 2 + 1.5, 0, W / 2 - 1.5, H };
        l1 = label (210, 77, 100, 28);
        l2 = label (357, 77, 100, 28);
    }
    else if (tag == 0)
    {
        r0 = { 0, 0, widths.Jwidth, H };
        r1 = { screenW * kDeckStripShare, 0, widths.Jwidth, H };
        labels = false;
    }
    else
        return;
    // Reached only when a branch above has set both rectangles; a tag none of them handles has
    // already returned, leaving the frames as they were.
    touchView0->setFrame (r0);
    touchView1->setFrame (r1);
    if (labels)
        for (int i = 0; i < 2; ++i)
            if (countLabels[(size_t) i] != nullptr)
                countLabels[(size_t) i]->setFrame (i == 0 ? l1 : l2);
}

// ---- frames ------------------------------------------------------------------

void WaveZoomTwinView::onZoom (const DeckFrame& deck0, const DeckFrame& deck1)
{
    const DeckFrame* frames[2] = { &deck0, &deck1 };
    // Stored before the comparison, because sameAsBuilt puts these deck times into its key. A deck
    // without a position record keeps the times of its last one.
    for (int d = 0; d < 2; ++d)
        if (const int* pos = frames[d]->pos)
        {
            auto& m = decks[(size_t) d];
            // The touch layer needs the same span as the picture, or a scratch would not keep pace
            // with the wave under the finger.
            touchView (d).WidthWaveMsec = pos[kSpan];
            m.widthWaveMsec = pos[kSpan];
            m.startWaveMsec = pos[kStart];
            m.endWaveMsec = pos[kEnd];
            m.PlayTime = pos[kPlay];
            m.BackPlayTime = frames[d]->backPlayTime;
        }
    if (sameAsBuilt (frames))
        return;
    // Must come first: it clears the drawers, so anything written earlier in the build would be
    // lost.
    onZoomBack();
    onZoomPhrase (deck0.pos, deck1.pos);
    for (int d = 0; d < 2; ++d)
    {
        const auto& a = frames[d]->arrays;
        // A deck is drawn only with all six wave arrays present, since waveWrite indexes them
        // without checking.
        if (a[0] != nullptr && a[1] != nullptr && a[2] != nullptr && a[3] != nullptr && a[4] != nullptr && a[5] != nullptr)
            waveWrite (d, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
    for (int d = 0; d < 2; ++d)
        if (frames[d]->arrays[6] != nullptr)
            beatWrite (d, frames[d]->arrays[6]);
    onZoomPos (deck0.pos, deck1.pos);
}

// Flattens what the picture depends on into one list of integers and compares it with the list of
// the last build. Anything new that changes the drawing has to be added here, or the view will
// keep showing the old picture. When the lists differ, the new one is stored at once, so the
// caller must go on and build.
bool WaveZoomTwinView::sameAsBuilt (const DeckFrame* frames[2])
{
    // A member rather than a local, so its storage is reused from frame to frame.
    auto& key = nextFrom;
    key.clear();
    const auto add = [&key] (auto value) { key.push_back ((std::int64_t) value); };
    // Reals go in as their bit patterns: a cast to an integer would make 1.0 and 1.5 look the
    // same.
    const auto addReal = [&key] (double value) {
        std::int64_t bits;
        std::memcpy (&bits, &value, sizeof bits);
        key.push_back (bits);
    };
    const auto addRect = [&] (ui::Rect r) {
        for (const double v : { r.getX(), r.getY(), r.getWidth(), r.getHeight() })
            addReal (v);
    };
    const int columns = pixelColumns();
    add (layout());
    add (m_zoomHalf);
    add (m_zoomColor);
    add (columns);
    addReal (scale());
    addRect (getBounds());
    addRect (waveViewRect_);
    for (const float v : { DistanceBetweenWave_, widths.Hwidth, widths.HdataWidth, widths.Jwidth, widths.JdataWidth, widths.VdataWidth,
                           widths.VTikodataWidth })
        addReal (v);
    if (host != nullptr)
    {
        addReal (host->screenWidth());
        add (host->connectDeviceType());
        add (host->TikoConnect_);
    }
    for (int d = 0; d < 2; ++d)
    {
        const auto& f = *frames[d];
        for (const int* a : f.arrays)
        {
            // The flag tells a missing array from a present one, and the contents follow only when
            // there are any.
            add (a != nullptr);
            // Each array must hold at least one entry per pixel column; the maximum keeps a
            // negative count from making a reversed range.
            if (a != nullptr)
                key.insert (key.end(), a, a + std::max (columns, 0));
        }
        add (f.pos != nullptr);
        if (f.pos != nullptr)
            key.insert (key.end(), f.pos, f.pos + kSlot0 + 9); // the record as far as it is read
        const auto& m = decks[(size_t) d];
        for (const int v : { m.CueInTime, m.LoopInTime, m.LoopOutTime, (int) m.LoopActive, m.widthWaveMsec, m.startWaveMsec,
                             m.endWaveMsec, m.PlayTime, m.BackPlayTime, (int) m.hasCoverArtColor })
            add (v);
        key.insert (key.end(), m.HotCueInTime.begin(), m.HotCueInTime.end());
        key.insert (key.end(), m.HotCueOutTime.begin(), m.HotCueOutTime.end());
        for (const float v : { m.coverArtColor.r, m.coverArtColor.g, m.coverArtColor.b, m.coverArtColor.a })
            addReal (v);
        if (host == nullptr)
            continue;
        const auto i = (size_t) d;
        key.insert (key.end(), host->HotCueOn[i].begin(), host->HotCueOn[i].end());
        for (const bool flag : { host->isDisplayPhrase[i], host->NeedleSearching[i], host->JogTouchScrachSpining[i], host->GridViewDisp[i],
                                 host->HorizontalBpmViewDisp[i], host->VerticalBpmViewDisp[i], host->WaveEditViewDisp[i], host->isScraching[i] })
            add (flag);
        add (host->SlicerBackGroundPlaying[i]);
        // The count goes in before the entries, so lists of different lengths cannot run together
        // into the same key.
        add (host->PhraseArray[i].size());
        for (const auto& phrase : host->PhraseArray[i])
            for (const int v : { phrase.startPos, phrase.genre, phrase.phraseID, phrase.songEndPos })
                add (v);
        const auto beats = host->beats (d);
        add (beats.size());
        key.insert (key.end(), beats.begin(), beats.end());
        add (host->playMode (d));
        add (host->isSlipMode (d));
    }
    // Read before waveWrite calls fixWaveColor on the same object, so builtCarry is the state the
    // build starts from. Equal arrays with another carry still count as a change.
    const auto carry = colour.carry();
    const bool same = built && carry == builtCarry && key == builtFrom;
    if (! same)
    {
        // Swapping saves a copy: the new key becomes the record and the old record's storage
        // serves the next comparison. From here on, key refers to the old list.
        std::swap (builtFrom, nextFrom);
        builtCarry = carry;
        built = true;
        ++builds;
    }
    return same;
}

void WaveZoomTwinView::onZoomBack()
{
    metalView->clearDrawer();
    metalView->setDrawerBackgroundColor (&kBackground);
    setColor (kBlack, 0);
    const int mode = layout();
    // Only the horizontal and vertical layouts have black bands; the jog strip keeps the plain
    // background.
    if (mode != 1 && mode != 2)
        return;
    const double s = scale();
    const auto r = waveRect();
    // L runs along the time axis and C across it, so one set of formulas serves both directions.
    const double L = mode == 1 ? r.getWidth() : r.getHeight(), C = mode == 1 ? r.getHeight() : r.getWidth();
    // d is half the gap between the decks and q half of what one deck has left: C 208 and d 1 give
    // q 51.5.
    const double d = DistanceBetweenWave_, q = (C / 2 - d) / 2;
    // offset and thickness are in points across the lanes; each band runs the full length and is
    // turned for the vertical layout by fillRect.
    const auto band = [&] (double offset, double thickness)
    { fillRect (0.0f, (float) (offset * s), (float) (L * s), (float) (thickness * s), 0, mode == 1, phraseRects); };
    if (mode == 1)
    {
        if (m_zoomHalf == 2)
        {
            // With C 208, d 1 and q 51.5, a 2 point line at 155.5 parts the two lanes and the next
            // band blanks 0 to 105, the half not in use.
            band (C - d - q, 2 * d);
            band (0, C / 2 + d);
        }
        else if (m_zoomHalf == 3)
        {
            // The mirror case: the line lies at 50.5 and the second band blanks 103 to 208.
            band (q - d, 2 * d);
            band (C / 2 - d, C / 2 + d);
        }
        else
            band (C / 2 - d, 2 * d);
    }
    else
    {
        if (m_zoomHalf == 2)
        {
            band (C + 1 - q, 2);
            band (0, C / 2 + d);
        }
        else if (m_zoomHalf == 3)
        {
            band (q - 3, 2);
            band (C / 2 - d, C / 2 + d);
        }
        else
            band (C / 2 - d, 11);
    }
}

// The first of two phrase passes: this one passes true, ahead of the waves and beats, and
// onZoomPos makes the second with false.
void WaveZoomTwinView::onZoomPhrase (const int* pos0, const int* pos1)
{
    if (pos0 != nullptr)
        phraseDisplay (0, true);
    if (pos1 != nullptr)
        phraseDisplay (1, true);
}

// Runs last in a build. A deck without a position record gets no markers, as their times would
// belong to an older frame.
void WaveZoomTwinView::onZoomPos (const int* pos0, const int* pos1)
{
    const int* pos[2] = { pos0, pos1 };
    for (int d = 0; d < 2; ++d)
        if (pos[d] != nullptr)
        {
            phraseDisplay (d, false);
            cueDisplay (d);
            hotCueDisplay (d);
            loopDisplay (d);
            slicerMode (d, pos[d]);
        }
}

void WaveZoomTwinView::onZoomDraw()
{
    // Draws by hand only while paused; a running view is left to its own drawing.
    if (metalView->isPaused())
        metalView->onDraw();
}

void WaveZoomTwinView::onZoomClear()
{
    // The picture is about to be emptied, so even a frame with the same inputs has to be built
    // again.
    built = false;
    onZoomBack();
    onZoomDraw();
}

void WaveZoomTwinView::variableValueInit (int deckNumber)
{
    // Takes a deck number, where 1 is the first deck, not the index from 0 used by the drawing
    // methods. Cue and loop times go to -1; hot cues keep theirs.
    auto& m = decks[deckNumber == 1 ? 0 : 1];
    m.CueInTime = m.LoopInTime = m.LoopOutTime = -1;
    m.LoopActive = false;
}

void WaveZoomTwinView::startZoomWaveUpdate()
{
    if (metalView->isPaused())
        metalView->setPaused (false);
}

void WaveZoomTwinView::stopZoomWaveUpdate()
{
    if (! metalView->isPaused())
        metalView->setPaused (true);
}

void WaveZoomTwinView::doDraw()
{
    // A new frame is asked for only while running, so a draw made by hand during a pause shows
    // what was last built.
    if (! metalView->isPaused() && frameSource != nullptr)
        frameSource->notifyZoom();
}

// ---- drawers -------------------------------------------------------------------

void WaveZoomTwinView::initializeTextureAndDrawer()
{
    // New drawers hold nothing yet, so the next onZoom must write everything again even if its
    // inputs are unchanged.
    built = false;
    // Labels are drawn in boxes 12 points high (9 in the jog strip), so their
    // textures are made at that size: a quad then needs no resampling.
    const float labelHeight = tag == 0 ? 9.0f : 12.0f;
    // The font keeps a 30 to 32 ratio to the box: 12 points high gives 11.25, and 9 gives 8.4375.
    const float fontSize = 30.0f * labelHeight / 32.0f;
    static const juce::Colour kHotCueColours[8] = {
        juce::Colour (255, 11, 0),   juce::Colour (69, 172, 219), juce::Colour (142, 220, 69), juce::Colour (170, 114, 255),
        juce::Colour (48, 210, 155), juce::Colour (248, 110, 29), juce::Colour (47, 96, 254),  juce::Colour (243, 230, 21),
    };
    static const char* const kPhraseTexts[12] = { "INTRO", "UP", "DOWN", "VERSE", "VERSE", "VERSE", "VERSE", "VERSE", "VERSE", "BRIDGE", "CHORUS", "OUTRO" };
    render::TextAttributes attributes;
    attributes.font = juce::Font ("Helvetica Neue", fontSize, juce::Font::bold);
    // Entries 0 to 7 are the hot cue labels in their own colours, 8 to 15 the same labels in
    // orange, and 16 to 27 the phrase names.
    for (int i = 0; i < 28; ++i)
    {
        juce::String text;
        if (i < 16)
        {
            // The remainder makes both groups use the letters A to H: i 2 and i 10 both give C.
            text = platform::LocalizedString::get ("BasicHotCue" + juce::String::charToString ((juce::juce_wchar) ('A' + i % 8)));
            attributes.colour = i < 8 ? kHotCueColours[i] : juce::Colour (250, 140, 0);
        }
        else
        {
            text = kPhraseTexts[i - 16];
            attributes.colour = juce::Colours::white;
        }
        m_textureID[(size_t) i] = metalView->createTexture (text, attributes);
    }
    // The ids stored from here on, like the texture ids above, are the ones
    // finalizeTextureAndDrawer sets back to -1.
    rectDrawers[phraseRects] = metalView->createFillDrawer();
    lineDrawerWave = metalView->createLineDrawer();
    rectDrawers[gridRects] = metalView->createFillDrawer();
    triangleDrawers[gridTriangles] = metalView->createFillDrawer();
    rectDrawers[loopRects] = metalView->createFillDrawer();
    triangleDrawers[phraseTriangles] = metalView->createFillDrawer();
    textureDrawerPhrase = metalView->createTextureDrawer();
    triangleDrawers[cueTriangles] = metalView->createFillDrawer();
    rectDrawers[hotcueRects] = metalView->createFillDrawer();
    triangleDrawers[hotcueTriangles] = metalView->createFillDrawer();
    textureDrawerHotcue = metalView->createTextureDrawer();
    rectDrawers[slicerRects] = metalView->createFillDrawer();
    rectDrawers[needleRects] = metalView->createFillDrawer();
}

void WaveZoomTwinView::finalizeTextureAndDrawer()
{
    built = false;
    // -1 stands for no texture or drawer. With built cleared as well, the picture is written
    // afresh once new ones exist.
    m_textureID.fill (-1);
    lineDrawerWave = textureDrawerPhrase = textureDrawerHotcue = -1;
    rectDrawers.fill (-1);
    triangleDrawers.fill (-1);
}

// ---- primitives ----------------------------------------------------------------

void WaveZoomTwinView::setColor (const GLESTwinColor& c, int deck)
{
    // Any deck other than 0 counts as the second. The colour stays in force for that deck's fills
    // until it is set again.
    m_drawColor[deck != 0 ? 1 : 0] = WaveZoomTwinColor::toDrawColor (c);
}

// t runs along the time axis and u across it. When isDirect is false both the position and the
// size swap axes: t 10, u 5, w 3, h 40 is drawn at x 5, y 10, 40 wide and 3 high.
void WaveZoomTwinView::fillRect (float t, float u, float w, float h, int deck, bool isDirect, RectDrawer index)
{
    const auto* c = &drawColor (deck);
    if (isDirect)
        metalView->drawRect (rectDrawers[(size_t) index], t, u, w, h, c);
    else
        metalView->drawRect (rectDrawers[(size_t) index], u, t, h, w, c);
}

void WaveZoomTwinView::fillTriangle (float t0, float u0, float t1, float u1, float t2, float u2, int deck, bool isDirect, TriangleDrawer index)
{
    const auto* c = &drawColor (deck);
    // Each vertex swaps its own pair, which mirrors the triangle and so reverses its winding.
    if (isDirect)
        metalView->drawTriangle (triangleDrawers[(size_t) index], t0, u0, t1, u1, t2, u2, c);
    else
        metalView->drawTriangle (triangleDrawers[(size_t) index], u0, t0, u1, t1, u2, t2, c);
}

void WaveZoomTwinView::fillRectSimpleColor (float t, float u, float w, float h, const GLESTwinColor& c, int deck, bool isDirect)
{
    juce::ignoreUnused (deck);
    // Draws one-pixel columns only, as lines; any other width draws nothing.
    if (w != 1.0f)
        return;
    const auto colour = WaveZoomTwinColor::toDrawColor (c);
    if (isDirect)
        metalView->drawLine (lineDrawerWave, t, u, t, u + h, &colour);
    else
        metalView->drawLine (lineDrawerWave, u, t, u + h, t, &colour);
}

void WaveZoomTwinView::gradientColumn (float t, float u, float h, int deck, bool isDirect)
{
    // h is half the column: the whole column in the deck colour, its outer
    // quarters darkened.
    static const auto top = WaveZoomTwinColor::toDrawColor (kGradientTop);
    static const auto bottom = WaveZoomTwinColor::toDrawColor (kGradientBottom);
    const auto* c = &drawColor (deck);
    const auto line = [&] (float u0, const render::DrawColor* c0, float u1, const render::DrawColor* c1)
    {
        if (isDirect)
            metalView->drawLine (lineDrawerWave, t, u0, c0, t, u1, c1);
        else
            metalView->drawLine (lineDrawerWave, u0, t, c0, u1, t, c1);
    };
    // With u 10 and h 20 the deck colour covers 10 to 50, and the dark ends cover 10 to 20 and 40
    // to 50, each fading out towards the middle.
    line (u, c, u + 2 * h, c);
    line (u, &top, u + h / 2, &bottom);
    line (u + 1.5f * h, &bottom, u + 2 * h, &top);
}

void WaveZoomTwinView::bandColumn (float t, const float u[3], const float h[3], const WaveZoomTwinColor::Bands& bands, int deck, bool isDirect)
{
    const render::DrawColor colours[3] = { drawColor (deck), WaveZoomTwinColor::toDrawColor (bands.mid),
                                           WaveZoomTwinColor::toDrawColor (bands.high) };
    // Without valid shares only the first line is drawn; waveWrite leaves the other two positions
    // at zero in that case.
    const int count = bands.sharesValid ? 3 : 1;
    // The low band goes first over the full height, then mid and high over it. A negative h is
    // fine, since a line may run either way.
    for (int k = 0; k < count; ++k)
    {
        if (isDirect)
            metalView->drawLine (lineDrawerWave, t, u[k], t + 1, u[k] + h[k], &colours[k]);
        else
            metalView->drawLine (lineDrawerWave, u[k], t, u[k] + h[k], t + 1, &colours[k]);
    }
}

// ---- geometry ------------------------------------------------------------------

float WaveZoomTwinView::waveLength() const
{
    switch (layout())
    {
        case 1: return widths.HdataWidth;
        case 0: return widths.JdataWidth;
        case 2:
        {
            const int type = host != nullptr ? host->connectDeviceType() : 0;
            const bool tiko = host != nullptr && host->TikoConnect_;
            return tiko && (type == 1 || type == 2) ? widths.VTikodataWidth : widths.VdataWidth;
        }
        default: return 0.0f;
    }
}

float WaveZoomTwinView::needleWaveLength() const
{
    if (layout() != 2)
        return waveLength();
    // Differs from waveLength in the vertical layout: device types 1 and 2 get the Tiko width here
    // whether or not TikoConnect_ is set.
    const int type = host != nullptr ? host->connectDeviceType() : 0;
    return type == 1 || type == 2 ? widths.VTikodataWidth : widths.VdataWidth;
}

int WaveZoomTwinView::px (int deck, double timeMs, float length) const
{
    const auto& m = decks[(size_t) deck];
    // The span is zero until a deck has had a position record, and dividing by it would give no
    // usable pixel.
    if (m.widthWaveMsec == 0)
        return 0;
    // With a start of 1000 ms, a span of 4000 ms, a length of 500 points and scale 2, time 2000
    // lands on pixel 250. Times outside the span give pixels outside the lane; nothing is clamped.
    return (int) ((timeMs - m.startWaveMsec) / m.widthWaveMsec * length * scale());
}

int WaveZoomTwinView::pixelColumns() const
{
    const auto r = waveRect();
    // The lane's length along the time axis in whole pixels. It is also how many entries are read
    // from every wave and beat array, so those must be at least this long.
    return (int) ((layout() == 2 ? r.getHeight() : r.getWidth()) * scale());
}

float WaveZoomTwinView::deckOffset (int deck) const
{
    // Only the jog strip puts the decks one after the other along the time axis; in the other
    // layouts they are apart across it, which waveWrite and beatWrite handle themselves.
    if (layout() != 0 || deck == 0 || host == nullptr)
        return 0.0f;
    return (float) (host->screenWidth() * kDeckStripShare * scale());
}

void WaveZoomTwinView::waveWrite (int deck, const int* monoMax, const int* monoMin, const int* hpn, const int* low, const int* mid, const int* high)
{
    const int mode = layout();
    if (mode < 0 || mode > 2)
        return;
    const int N = pixelColumns();
    const bool isDirect = mode != 2;
    const float off = deckOffset (deck);
    const auto r = waveRect();
    const double s = scale(), W = r.getWidth(), H = r.getHeight(), D = DistanceBetweenWave_;
    const int half = m_zoomHalf;

    // A is the height in pixels of a full-scale sample and c the centre line, measured from the
    // deck's own edge except in the half arrangements.
    double A = 0, c = 0;
    if (mode == 1)
    {
        const double q = (H / 2 - D) / 2;
        if (half == 3 || half == 2)
        {
            // With H 208, D 1 and scale 1, q is 51.5, so A is 36 and c is 51.5 in arrangement 3 or
            // 156.5 in arrangement 2: the line between the two decks.
            A = (q - 14.5 - D) * s;
            c = (half == 3 ? q : H - q) * s;
        }
        else
        {
            // With H 208, D 1 and scale 1, A is 39.5 and c is 51; place adds 106 for the second
            // deck, whose centre is then 157.
            A = (H / 2 - 24 - D) * s / 2;
            c = (H / 2 - 1 - D) * s / 2;
        }
    }
    else if (mode == 0)
    {
        A = (H - 10) * s / 2;
        c = H * s / 2;
    }
    else if (half == 3 || half == 2)
    {
        A = (W / 4 - 43.75) * s;
        c = (half == 3 ? W / 4 - 2.75 : W + 2.75 - W / 4) * s;
    }
    else
    {
        const double v = W / 2 - 94.5;
        A = v * s / 2;
        // With W 600 and scale 1, v is 205.5 and c is 148.75. place puts the second deck's centre
        // at 451.25, the same distance from the right edge.
        c = (v / 2 + 46) * s;
    }

    // Turns a peak pair into a start u and a length h across the lane for the current layout,
    // arrangement and deck. The length can come out negative.
    const auto place = [&] (double top, double bottom, float& u, float& h)
    {
        if (mode == 0)
        {
            u = (float) (c - top);
            h = (float) (top - bottom);
        }
        else if (half == 2 || half == 3)
        {
            // The half arrangements have room for one side only, so the larger of the two peaks
            // stands for both.
            const double e = std::max (std::abs (top), std::abs (bottom));
            const double g = mode == 1 ? (2 * D + 4) * s : 11 * s;
            // The decks grow away from the shared line c. With c 51.5, g 6 and e 20, deck 0 covers
            // 25.5 to 46.5 and deck 1 runs from 77.5 back to 56.5.
            u = (float) (deck == 0 ? c - (g + e) : c + g + e);
            h = (float) (deck == 0 ? e + 1 : -(1 + e));
        }
        else if (mode == 1)
        {
            const double base = deck == 0 ? 0.0 : (H / 2 + 1 + D) * s;
            u = (float) (base + c - top);
            h = (float) (top - bottom);
        }
        else
        {
            const double base = deck == 0 ? 0.0 : W * s - 2 * c;
            u = (float) (base + c + top);
            h = (float) (bottom - top);
        }
    };

    const auto& m = decks[(size_t) deck];
    for (int i = 0; i < N; ++i)
    {
        // A negative value marks a column without a wave. It is skipped before fixWaveColor, so it
        // takes no part in the colours.
        if (hpn[i] < 0)
            continue;
        WaveZoomTwinColor::Bands bands;
        if (m_zoomColor == 2)
        {
            const auto& cover = m.coverArtColor;
            setColor ({ cover.r, cover.g, cover.b, 1.0f }, deck);
        }
        else if (m_zoomColor == 0)
        {
            bands = colour.fixWaveColor (low[i], mid[i], high[i]);
            setColor ({ bands.low[0] / 255.0f, bands.low[1] / 255.0f, bands.low[2] / 255.0f, 1.0f }, deck);
        }
        else
            setColor (WaveZoomTwinColor::mixedColor (low[i], mid[i], high[i]), deck);

        // Brings 16-bit samples to the range -1 to 1: 16384 becomes 0.5.
        const double maxN = monoMax[i] / 32768.0f, minN = monoMin[i] / 32768.0f;
        // The extra pixel on each side keeps a silent column visible, 2 pixels high.
        const double top = maxN * A + 1, bottom = minN * A - 1;
        float u = 0, h = 0;
        place (top, bottom, u, h);
        const float t = (float) i + off;
        if (m_zoomColor == 2)
        {
            // gradientColumn wants half the height, because it draws 2 * h.
            gradientColumn (t, u, h / 2, deck, isDirect);
            // A half-transparent white core over the middle two thirds: for h 60 it covers 10 to
            // 50 from u.
            fillRectSimpleColor (t, u + h / 6, 1.0f, 2 * h / 3, kHalfWhite, deck, isDirect);
        }
        else if (m_zoomColor == 0)
        {
            float us[3] = { u, 0, 0 }, hs[3] = { h, 0, 0 };
            if (bands.sharesValid)
            {
                // The part to cut from each end of the column for low, mid and high. With
                // highShare 0.2 and midShare 0.4 the cuts are 0, 0.2 and 0.4, so mid spans 60
                // percent and high 20 percent; mid includes high's share because high is drawn
                // over it.
                const double f[3] = { 0.0, 0.5 - (bands.highShare + bands.midShare) / 2.0, 0.5 - bands.highShare / 2.0 };
                for (int k = 1; k < 3; ++k)
                {
                    const double delta = f[k] * (maxN - minN);
                    place (1 + (maxN - delta) * A, -1 + (minN + delta) * A, us[k], hs[k]);
                }
            }
            bandColumn (t, us, hs, bands, deck, isDirect);
        }
        else
            gradientColumn (t, u, h / 2, deck, isDirect);
    }
}

void WaveZoomTwinView::beatWrite (int deck, const int* beat)
{
    const int mode = layout();
    if (mode < 0 || mode > 2)
        return;
    const auto r = waveRect();
    const double s = scale(), W = r.getWidth(), H = r.getHeight(), D = DistanceBetweenWave_, k = deck == 0 ? 0.0 : 3.0;
    const int half = m_zoomHalf;
    // o is the deck's origin across the lane; the beat line runs from inset to end and the marks
    // sit at tickTop and tickBottom, all in points from o.
    double o = 0, inset = 0, end = 0, tickTop = 0, tickBottom = 0;
    if (mode == 1 && half != 2 && half != 3)
    {
        o = deck == 0 ? 0 : H / 2 + 1 + D;
        // With H 208 and D 1 the line runs from 11.5 to 90.5 with marks at 4.5 and 94.5; the
        // second deck repeats this from 106.
        inset = 11.5, end = H / 2 - 12.5 - D, tickTop = 4.5, tickBottom = H / 2 - 8.5 - D;
    }
    else if (mode == 1)
    {
        const double q = (H / 2 - D) / 2;
        o = half == 2 ? (deck == 0 ? H / 2 + 4.5 + D : D + H - q) : (deck == 0 ? 4.5 : D + q);
        inset = 5, end = q - D - 9.5, tickTop = 0, tickBottom = q - 7.5 - D;
    }
    else if (mode == 0)
        inset = 5, end = H - 5, tickTop = 0, tickBottom = H - 3;
    else if (half != 2 && half != 3)
    {
        // The second deck starts at the right edge and counts backwards, which mirrored below
        // takes care of.
        o = deck == 0 ? 0 : W;
        inset = 46, end = W / 2 - 48.5, tickTop = 41 + k, tickBottom = W / 2 - 46.5 + k;
    }
    else
    {
        o = half == 2 ? (deck == 0 ? W / 2 + 5.5 : W) : (deck == 0 ? 0 : W / 2 - 5.5);
        inset = 29, end = W / 4 - 14.75, tickTop = 24 + k, tickBottom = W / 4 - 12.75 + k;
    }
    const bool mirrored = mode == 2 && deck == 1;
    const bool isDirect = mode != 2;
    const float off = deckOffset (deck);
    const bool gridShown = host != nullptr && host->GridViewDisp[(size_t) (deck != 0 ? 1 : 0)];
    // Starting the mirrored line at its far end keeps the length positive: W 600 gives 348.5 to
    // 554, the mirror of 46 to 251.5.
    const float lineFrom = (float) ((mirrored ? o - end : o + inset) * s), lineLength = (float) ((end - inset) * s);
    const float Yt = (float) ((mirrored ? o - tickTop : o + tickTop) * s);
    const float Yb = (float) ((mirrored ? o - tickBottom : o + tickBottom) * s);
    const float fs = (float) s;
    // A reference to the deck's current colour, so each assignment in the loop applies to the
    // fills after it.
    auto& colourOut = m_drawColor[deck != 0 ? 1 : 0];
    const int N = pixelColumns();
    for (int i = 0; i < N; ++i)
    {
        // Zero and below means no beat in this column, 1 the first beat of a bar, and larger
        // values the other beats.
        if (beat[i] <= 0)
            continue;
        const bool bar = beat[i] == 1;
        const float t = (float) i + off;
        if (gridShown)
        {
            // A dark strip 3 points wide goes under the 1 point line to set it off from the wave:
            // at column 100 and scale 2 they cover 97 to 103 and 99 to 101.
            colourOut = { 15, 15, 15, 255 };
            fillRect (t - 1.5f * fs, lineFrom, 3 * fs, lineLength, deck, isDirect, gridRects);
            colourOut = bar ? render::DrawColor { 250, 64, 64, 255 } : render::DrawColor { 88, 202, 250, 255 };
        }
        else
            colourOut = { 40, 40, 40, 255 };
        fillRect (t - 0.5f * fs, lineFrom, fs, lineLength, deck, isDirect, gridRects);
        if (bar)
        {
            colourOut = { 250, 64, 64, 255 };
            if (mirrored)
            {
                // On the mirrored deck Yt is the larger coordinate, so the tips swap ends to keep
                // both triangles pointing in at the wave.
                fillTriangle (t, Yt, t - 2 * fs, Yt + 3 * fs, t + 2 * fs, Yt + 3 * fs, deck, isDirect, gridTriangles);
                fillTriangle (t, Yb + 3 * fs, t - 2 * fs, Yb, t + 2 * fs, Yb, deck, isDirect, gridTriangles);
            }
            else
            {
                // The tips point at each other across the wave: the first has its base at Yt and
                // its tip 3 points further in, the second its tip at Yb and its base beyond.
                fillTriangle (t, Yt + 3 * fs, t - 2 * fs, Yt, t + 2 * fs, Yt, deck, isDirect, gridTriangles);
                fillTriangle (t, Yb, t - 2 * fs, Yb + 3 * fs, t + 2 * fs, Yb + 3 * fs, deck, isDirect, gridTriangles);
            }
        }
        else
        {
            colourOut = { 160, 160, 160, 255 };
            // Other beats get plain grey marks 3 points long where a bar has its triangles, so
            // they stay visible with the grid off.
            fillRect (t - 0.5f * fs, Yt, fs, 3 * fs, deck, isDirect, gridRects);
            fillRect (t - 0.5f * fs, Yb, fs, 3 * fs, deck, isDirect, gridRects);
        }
    }
}

} // namespace waveform
