/*
 * Answers whether a deck has sound to render, how fast it runs and which play or cue state it is
 * in, worked out on demand from the play flag, position, source and behaviours. needsRendering
 * asks isOutputingAudio first and the fader only after it; engine speeds are reached through
 * currentEngine, and the cue queries share backCueFlag. Behaviour pointers are confirmed before
 * they are used, so an unconfirmed one leads to a fallback answer instead of a call through it.
 */
#include "DjPlayerState.h"

#include "Source/Audio/AudioSource/Stretchable/StretchableAudioSource.h"
#include "Source/Audio/DSP/Float2Module/Attenuator/Attenuator.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Core/ScanBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DVS/DVSBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <cfloat>
#include <cmath>

namespace vqxfrm
{

// Takes ownership of `waitState` if it can be confirmed; otherwise a default one is made, so
// outputWaitState is set either way.
DjPlayerState::DjPlayerState (OutputWaitState* waitState)
{
    if (ExistenceConfirmable::confirm (waitState))
    {
        outputWaitState.reset (waitState);
    }
    else
    {
        VQX_CHECK_FAILED ("DjPlayerState");
        outputWaitState = std::make_unique<OutputWaitState>();
    }
}

DjPlayerState::~DjPlayerState() = default;

bool DjPlayerState::hasAudioSource()
{
    return getTotalLengthInSample() > 0;
}

bool DjPlayerState::isPlayingReverse()
{
    return StretchablePlayerState::isReverse();
}

const f2dsp::TimeStretch* DjPlayerState::currentEngine()
{
    if (! ExistenceConfirmable::confirm (stretchSource))
    {
        VQX_CHECK_FAILED ("getRealXSpeed");
        return nullptr;
    }
    auto* engines = stretchSource->getEngineSet();
    if (engines == nullptr)
        return nullptr;
    // Any mode other than 1 or 2 falls to the scratch engine.
    switch (engines->getCurrentMode())
    {
        case 1: return engines->getTimeStretchEngine();
        case 2: return engines->getScanEngine();
        default: return engines->getScratchEngine();
    }
}

// 0 means either a standstill or no engine; callers cannot tell the two apart.
float DjPlayerState::getRealXSpeed()
{
    const auto* engine = currentEngine();
    return engine != nullptr ? static_cast<float> (engine->getCurrentSpeed()) : 0.0f;
}

bool DjPlayerState::needsRendering()
{
    if (isOutputingAudio())
        return true;
    // A fade-out begun by a pause still plays its last millisecond.
    return fader != nullptr && fader->getState() == f2dsp::Attenuator::FadeOut && fader->getLevel() != 0
        && source.get() != nullptr;
}

bool DjPlayerState::isOutputingAudio()
{
    auto* stretch = stretchBehavior;
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("isOutputingAudio");
        return false;
    }

    // The checks below all go through this one local pointer, so length and readiness belong to
    // the same source.
    StereoAudioSourcePtr<> held;
    held.takeFrom (source);
    auto* current = held.get();
    if (current == nullptr)
        return false;

    const int position = playingPos.load (std::memory_order_relaxed);
    const bool backwards = reverse.load (std::memory_order_relaxed);
    // With 1000 samples, forward play ends at position 999 and reverse play at 0. An empty source
    // fails here too.
    if (backwards ? position < 1 : position >= current->getLength() - 1)
        return false;

    if (! current->isReady (position, isPlayingReverse()))
        return false;

    if (stretch->isScratching())
    {
        const auto* engine = currentEngine();
        if (engine == nullptr)
            return false;
        if (std::abs (engine->getCurrentSpeed()) > 0.01)
            return true;
        // A scratch that starts from a standstill renders towards its speed
        // (the engine ramps its speed up only while it renders), unless that
        // speed leads off the track.
        const double target = engine->getTargetSpeed();
        return std::abs (target) > 0.01 && (target > 0.0 ? position < current->getLength() - 1 : position >= 1);
    }

    if (playing.load (std::memory_order_relaxed))
    {
        // Bend counts along the play direction, so reverse flips its sign. With tempo -0.25 and
        // bend -0.75 the forward sum is 0, a standstill without output; in reverse it is 1.5.
        const float bend = backwards ? -stretch->getBendRatioDiff() : stretch->getBendRatioDiff();
        return std::abs (1.0f + stretch->getBaseTempoRatioDiff() + bend) >= FLT_EPSILON;
    }

    // A paused deck still sounds while its vinyl speed is being adjusted.
    return stretch->isVinylSpeedAdjusting();
}

bool DjPlayerState::isPlayingNormaly()
{
    auto* stretch = stretchBehavior;
    if (! ExistenceConfirmable::confirm (stretch))
    {
        VQX_CHECK_FAILED ("isPlayingNormaly");
        return false;
    }
    return playing.load (std::memory_order_relaxed) && ! stretch->isScratching() && ! stretch->isVinylSpeedAdjusting();
}

bool DjPlayerState::isPlayingNormalyWithDVSStrictScratchJudge()
{
    auto* stretch = stretchBehavior;
    auto* scan = scanBehavior;
    if (! ExistenceConfirmable::confirm (stretch) || ! ExistenceConfirmable::confirm (scan))
    {
        VQX_CHECK_FAILED ("isPlayingNormalyWithDVSStrictScratchJudge");
        return false;
    }
    auto* dvs = dvsBehavior;
    // The DVS behaviour is optional: null raises no check message, and the stretch behaviour then
    // judges scratching, as it does outside external mode.
    const bool timecode = dvs != nullptr && ExistenceConfirmable::confirm (dvs) && dvs->isExternalMode();
    const bool scratching = timecode ? dvs->isStrictScratching() : stretch->isScratching();
    return playing.load (std::memory_order_relaxed) && ! scratching && ! stretch->isVinylSpeedAdjusting()
        && ! scan->isScanning();
}

// False means a clear flag or an unconfirmed dispatcher; `method` only labels the check message.
bool DjPlayerState::backCueFlag (const char* method)
{
    auto* dispatcher = cueBehaveDispatcher;
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        ::vqxfrm::CheckMessage::report (__FILE__, method);
        return false;
    }
    return dispatcher->getCueState().backCueState;
}

bool DjPlayerState::isOnCueSampler()
{
    return backCueFlag ("isOnCueSampler") && playing.load (std::memory_order_relaxed);
}

bool DjPlayerState::isOnJogSampler()
{
    if (! backCueFlag ("isOnJogSampler") || playing.load (std::memory_order_relaxed))
        return false;
    return ExistenceConfirmable::confirm (stretchBehavior) && stretchBehavior->isScratching();
}

// With the flag set, playing means cue sampler, paused and scratching means jog sampler, and
// paused otherwise means standby. An unconfirmed stretch behaviour therefore counts as standby.
bool DjPlayerState::isOnCueStandby()
{
    return backCueFlag ("isOnCueStandby") && ! playing.load (std::memory_order_relaxed) && ! isOnJogSampler();
}

} // namespace vqxfrm
