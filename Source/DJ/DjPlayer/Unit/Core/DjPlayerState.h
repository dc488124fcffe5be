#pragma once

#include "OutputWaitState.h"

#include "Source/Audio/Player/StretchablePlayer/Unit/StretchablePlayerState.h"

#include <memory>

namespace vqxfrm
{

class CueBehaveDispatcher;
class DjPlayerQuantizePolicy;
class DVSBehavior;
class ScanBehavior;
class StretchBehavior;

namespace f2dsp
{
class Attenuator;
class TimeStretch;
}

// A deck's play state: the stretchable player's state (play flag,
// direction, position, source, beat grid) with links to the deck's
// behaviours, the deck's output wait state, and the deck's composite
// predicates: whether it is audible, whether it plays normally, and the
// three back-cue sub-states.
//
// The links are filled by the deck core's setters while the deck is built;
// a slot whose behaviour does not exist yet stays empty and is read as "not
// engaged" by the predicates.
//
// Threads: written on the audio thread (the core and its behaviours); the
// predicates are asked there and, for display, on other threads (a stale
// answer only affects what is shown).
class DjPlayerState : public StretchablePlayerState
{
public:
    // Takes `waitState` when it is live; otherwise reports and makes its own.
    explicit DjPlayerState (OutputWaitState* waitState);
    ~DjPlayerState() override;

    bool needsRendering() override;
    bool isOutputingAudio() override;
    bool isPlayingNormaly() override;
    // As isPlayingNormaly, also not scanning; under timecode control (an
    // external DVS mode) the timecode's strict scratch judgement stands in
    // for the deck's own scratch flag, so a record that only wavers a
    // little still counts as playing normally. For the tempo master
    // election.
    bool isPlayingNormalyWithDVSStrictScratchJudge();

    bool hasAudioSource();
    // The stretchable source plays backward (its speed is below 0).
    bool isPlayingReverse();

    bool isOnCueSampler();
    bool isOnJogSampler();
    bool isOnCueStandby();

    // The speed the active stretch engine actually plays at (0 without one).
    float getRealXSpeed();

    OutputWaitState* getOutputWaitState() const noexcept { return outputWaitState.get(); }

    // Links (not owned).
    CueBehaveDispatcher* cueBehaveDispatcher = nullptr;
    StretchBehavior* stretchBehavior = nullptr;
    DjPlayerQuantizePolicy* quantizePolicy = nullptr;
    ScanBehavior* scanBehavior = nullptr;
    // Only on decks built for timecode control.
    DVSBehavior* dvsBehavior = nullptr;
    // The core's fader: a fade-out still running keeps the deck rendering.
    const f2dsp::Attenuator* fader = nullptr;

private:
    bool backCueFlag (const char* method);
    // The stretch engine the source plays through now; null without one.
    const f2dsp::TimeStretch* currentEngine();

    std::unique_ptr<OutputWaitState> outputWaitState;
};

} // namespace vqxfrm
