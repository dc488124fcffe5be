#pragma once

#include "HotCueSringView.h"
#include "WaveLoudMarkers.h"
#include "WaveLoudPosView.h"
#include "WaveLoudWaveView.h"

#include <array>
#include <memory>

namespace waveform
{

// A deck's whole-track overview: the strip (WaveLoudWaveView), a darkening
// end region over the part not yet played, the position holder, and a marker
// layer (loop region, needles, cue, phrase, hot-cue and hot-loop labels)
// placed by its owners. A single touch or drag seeks the deck to the
// touched fraction of the width. The deck number is the view's tag.
//
// Threads: the main thread only.
class WaveLoudView : public ui::View
{
public:
    // Where a needle search goes (the deck screen).
    class NeedleTarget
    {
    public:
        virtual ~NeedleTarget() = default;
        // Whether deck `deckIndex` (0 or 1) has a UI player with a loaded track.
        virtual bool isTrackLoaded (int deckIndex) = 0;
        // Deck number 1 or 2 (any other tag counts as 2).
        virtual void setNeedleSearching (int deckNumber, bool searching) = 0;
        virtual void needleSearchPlay (int deckIndex, double fraction) = 0;
    };

    explicit WaveLoudView (ui::Rect frame = {});

    void setFrame (ui::Rect newFrame) override;

    // Builds the marker layer once.
    void createposUIView();

    // Analysis data into the strip, positions into the holder.
    void onLoud (int start, int end, const int* max, const int* min, const int* colour, const int* low,
                 const int* mid, const int* high, const std::int32_t* positions, int num, bool remain, int fps,
                 int len);
    void onLoudPos (const std::int32_t* positions, int num, bool remain, int fps, int len);
    void onLoudPlayPos (std::int32_t position, std::int32_t bar, bool remain, int fps, int len);
    void setTimeRemain (bool remain);

    // Clears the cue, hot-cue and loop values and hides their views.
    void variableValueInit();

    void setNeedleTarget (NeedleTarget* target) noexcept { needleTarget = target; }
    void needlePosition (bool searching, double x);

    void touchesBegan (const ui::TouchSet& touches) override { touch (touches, true); }
    void touchesMoved (const ui::TouchSet& touches) override { touch (touches, true); }
    void touchesEnded (const ui::TouchSet& touches) override { touch (touches, false); }
    void touchesCancelled (const ui::TouchSet& touches) override { touch (touches, false); }

    juce::String typeName() const override { return "WaveLoudView"; }

    std::shared_ptr<WaveLoudWaveView> waveView;
    std::shared_ptr<WaveLoudPosView> posView;
    std::shared_ptr<ui::View> LoudEndView_;
    std::shared_ptr<ui::View> posUIView_, LoopView_, PlayNeedleView_, PlayNeedleBackView_,
        BackgroundPlayNeedleView_, BackgroundPlayNeedleBackView_;
    std::shared_ptr<WaveLoudCueMarker> WaveLoudCueMarker_;
    std::shared_ptr<WaveLoudPhraseMarker> WaveLoudPhraseMarker_;
    // Hot cues A..H and hot loops A..H.
    std::array<std::shared_ptr<HotCueSringView>, 8> HotCueStringViews_, HotCueLoopStringViews_;

private:
    void touch (const ui::TouchSet& touches, bool searching);

    NeedleTarget* needleTarget = nullptr;
};

} // namespace waveform
