/*
 * Places loop, cue, phrase and hot-cue points on a deck's overview and passes their times on to
 * other views. Each update maps its deck to 0 or 1, turns times into overview positions through
 * visibleX, then moves the matching marker and settles whether it shows. Loop, current-cue and
 * hot-cue times also go to every zoom view, whether or not the overview exists. Hot cues further
 * reach the controller page panel and the performance header.
 */
#include "DeckDJSystemUpdateCUE.h"

#include "ControllerPagePanel.h"
#include "DeckStateFormat.h"
#include "JogMainViewController.h"
#include "PerformanceHeaderView.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/waveform/views/WaveLoudView.h"
#include "Source/waveform/views/WaveZoomTwinView.h"

#include <algorithm>
#include <optional>

namespace deck
{

namespace
{

const juce::Colour kActiveLoop = juce::Colour::fromFloatRGBA (1.0f, 163.0f / 255.0f, 0.0f, 0.3f);
const juce::Colour kInactiveLoop = juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.2f);

waveform::WaveLoudView* overviewOf (JogMainViewController& screen, int d)
{
    auto* overview = pick (d, screen.LoudView1_, screen.LoudView2_).get();
    // An overview without its posUIView_ counts as missing, so callers need only one null test.
    return overview != nullptr && overview->posUIView_ != nullptr ? overview : nullptr;
}

// The overview x of a time, or none where it is not visible: beyond the
// overview's width, or any time without a track.
std::optional<int> visibleX (JogMainViewController& screen, const waveform::WaveLoudView& overview, std::int64_t time,
                             std::int64_t total)
{
    // Tested before the position is worked out, so a total of 0 never reaches
    // loudWavePositionPercent.
    if (total <= 0)
        return std::nullopt;
    const int x = screen.loudWavePositionPercent (time, total);
    // The right edge itself still counts as visible: with a width of 300, x 300 is kept and 301 is
    // dropped.
    if (x > overview.width())
        return std::nullopt;
    return x;
}

// The deck's track length (ms, 0 without one).
std::int64_t trackLength (JogMainViewController& screen, int d)
{
    auto* state = screen.deckState (d);
    // A negative length becomes 0, which visibleX takes as no track.
    return state != nullptr ? std::max<std::int32_t> (0, state->getAudioSourceLengthMs()) : 0;
}

// A marker centred one point left of x.
void placeMarker (ui::View& marker, int x)
{
    // For x 100 and a marker 10 wide the left edge is 99 - 5 = 94. Dividing by 2.0 keeps the half
    // point of an odd width.
    marker.setX ((x - 1) - marker.width() / 2.0);
}

} // namespace

void DeckDJSystemUpdateCUE::updateLoopPoint (JogMainViewController& screen, int deck, int in, int out, int total,
                                             bool active, int numerator, int denominator)
{
    const int d = deck == 0 ? 0 : 1;
    pick (d, screen.LoopNumerator1_, screen.LoopNumerator2_) = numerator;
    pick (d, screen.LoopDenominator1_, screen.LoopDenominator2_) = denominator;
    // The screen's own copies are set ahead of the overview test, so they hold the reported values
    // even when no loop can be drawn.
    pick (d, screen.LoopInTime1_, screen.LoopInTime2_) = in;
    pick (d, screen.LoopOutTime1_, screen.LoopOutTime2_) = out;

    if (auto* overview = overviewOf (screen, d); overview != nullptr && overview->LoopView_ != nullptr)
    {
        const auto xIn = visibleX (screen, *overview, in, total), xOut = visibleX (screen, *overview, out, total);
        auto& loop = *overview->LoopView_;
        // The wash needs both ends visible and in order. With in at x 40 and out at x 100 it
        // starts at 40 and is 60 wide; equal ends pass and give a width of 0.
        if (xIn.has_value() && xOut.has_value() && *xOut >= *xIn)
        {
            loop.setBackgroundColour (active ? kActiveLoop : kInactiveLoop);
            screen.updateJogZoomWaveView (d, active);
            loop.setFrame (loop.getFrame().withX (*xIn).withWidth (*xOut - *xIn));
            loop.setHidden (false);
        }
        else
            loop.setHidden (true);
    }

    for (auto* view : screen.zoomViews())
    {
        auto& marks = view->decks[(std::size_t) d];
        marks.LoopInTime = in;
        marks.LoopOutTime = out;
        marks.LoopActive = active;
    }
}

void DeckDJSystemUpdateCUE::updateCurrentCuePoint (JogMainViewController& screen, int deck, int in, int, int total)
{
    // A report with a negative in point changes nothing, on the overview or in the zoom views.
    if (in < 0)
        return;
    const int d = deck == 0 ? 0 : 1;
    if (auto* overview = overviewOf (screen, d); overview != nullptr && overview->WaveLoudCueMarker_ != nullptr)
        if (const auto x = visibleX (screen, *overview, in, total))
        {
            placeMarker (*overview->WaveLoudCueMarker_, *x);
            overview->WaveLoudCueMarker_->setHidden (false);
        }
    for (auto* view : screen.zoomViews())
        view->decks[(std::size_t) d].CueInTime = in;
}

void DeckDJSystemUpdateCUE::updatePhrasePoint (JogMainViewController& screen, int deck, int in)
{
    if (in < 0)
        return;
    const int d = deck == 0 ? 0 : 1;
    auto* overview = overviewOf (screen, d);
    if (overview == nullptr || overview->WaveLoudPhraseMarker_ == nullptr)
        return;
    auto& marker = *overview->WaveLoudPhraseMarker_;
    if (const auto x = visibleX (screen, *overview, in, trackLength (screen, d)))
    {
        placeMarker (marker, *x);
        // The marker is moved whatever the deck's isDisplayPhrase flag says, and shown only when
        // that flag is set.
        marker.setHidden (! pick (d, screen.isDisplayPhrase1_, screen.isDisplayPhrase2_));
    }
    else
        marker.setHidden (true);
}

void DeckDJSystemUpdateCUE::updateHotCue (JogMainViewController& screen, int deck, int hotCue, int in, int out, int)
{
    const int d = deck == 0 ? 0 : 1;
    // A number outside 0 to 7 would index past the labels and the per-deck arrays, so this flag
    // guards both places that use it as an index.
    const bool lettered = hotCue >= 0 && hotCue < kHotCues;
    if (lettered)
    {
        const auto n = (std::size_t) hotCue;
        if (auto* overview = overviewOf (screen, d))
        {
            auto& cueLabel = *overview->HotCueStringViews_[n];
            auto& loopLabel = *overview->HotCueLoopStringViews_[n];
            // A cleared cue (in = -1) gets no x, and so takes the same path as a point that is not
            // visible: both labels are hidden.
            const auto x = in >= 0 ? visibleX (screen, *overview, in, trackLength (screen, d)) : std::nullopt;
            if (! x.has_value())
            {
                loopLabel.setHidden (true);
                cueLabel.setHidden (true);
            }
            else
            {
                // Centred on the point; showing one label leaves the other.
                auto& label = out >= 1 ? loopLabel : cueLabel;
                // The loop label was picked for an out time of 1 or more, else the cue label. With
                // x 120 and a label 15 wide the left edge is 112.5.
                label.setX (*x - label.width() / 2.0);
                label.setHidden (false);
            }
        }
    }

    // The cast gives null for an empty pointer and for a view of another class, so one test covers
    // both.
    if (auto* panel = dynamic_cast<ControllerPagePanel*> (pick (d, screen.JogWcView1_, screen.JogWcView2_).get()))
        panel->confirmView (hotCue, in, out);
    if (auto* header = screen.performanceHeader (d + 1))
        header->confirmHotCue (hotCue, in, out);

    if (lettered)
    {
        const auto n = (std::size_t) hotCue;
        // In 5000 with out 0 stores 1, in 5000 with out 9000 stores 2, and -1 with -1 stores 0. In
        // 0 with out 0 is a hot cue at the track's very start.
        screen.zoomWaves.HotCueOn[(std::size_t) d][n] = hotCueState (in, out);
        for (auto* view : screen.zoomViews())
        {
            // Cleared times are copied as well, so -1 overwrites the old point in each zoom view.
            view->decks[(std::size_t) d].HotCueInTime[n] = in;
            view->decks[(std::size_t) d].HotCueOutTime[n] = out;
        }
    }
}

} // namespace deck
