/*
 * Turns a cue sample into a range of audio and asks the source to hold it or to give it up. Both
 * public calls go through rangeAround, which works out the range in the same way for each, so a
 * release matches its request as long as sample, track length and half width are unchanged.
 */
#include "CueBufferController.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerState.h"

#include <algorithm>

namespace vqxfrm
{

CueBufferController::CueBufferController (const DjPlayerConfig& configIn, const RecievableAudioRenderer& rendererIn,
                                          DjPlayerState& state) noexcept
    : config (configIn), renderer (rendererIn), playerState (state)
{
}

int CueBufferController::getHalfWidth() const noexcept
{
    // Clearing the low four bits rounds down to a multiple of 16: 0.25 s at 44100 Hz gives 11025,
    // so 11024.
    const int rate = renderer.getOutputSampleRate();
    return static_cast<int> (config.cueBufferSeconds * static_cast<float> (rate)) & ~15;
}

bool CueBufferController::rangeAround (int sample, IStereoAudioSource* source, bool ensure)
{
    // Holds the deck's source until the function returns.
    StereoAudioSourcePtr<> held;
    if (source == nullptr)
    {
        held.takeFrom (playerState.source);
        source = held.get();
    }
    if (source == nullptr)
        return ! ensure;
    if (! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED (ensure ? "ensureCueBuffer" : "releaseCueBuffer");
        return ! ensure;
    }

    const int length = source->getLength();
    const int p = sample < 0 ? 0 : std::min (sample, length - 1);
    if (ensure && ! source->isReadyToRead (p, false))
        return false;

    // Near the start the range is cut at 0: p = 4000 with a half width of 11024 gives 0 to 15024.
    const int half = getHalfWidth();
    const int end = p + half;
    juce::Range<int> range (std::min (std::max (0, p - half), end), end);
    if (ensure)
        source->ensureBufferedRange (range);
    else
        source->lockBufferedRange (range, false);
    return true;
}

bool CueBufferController::ensureCueBuffer (int sample, bool, IStereoAudioSource* source)
{
    return rangeAround (sample, source, true);
}

bool CueBufferController::releaseCueBuffer (int sample, bool, IStereoAudioSource* source)
{
    return rangeAround (sample, source, false);
}

} // namespace vqxfrm
