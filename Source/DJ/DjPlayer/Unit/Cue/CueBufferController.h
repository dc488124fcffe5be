#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class DjPlayerConfig;
class DjPlayerState;
class IStereoAudioSource;
class RecievableAudioRenderer;

// Keeps the audio round one sample resident in a deck's paged source, so a
// jump to a cue point never waits for decoding.
class ICueBufferController : public virtual ExistenceConfirmable
{
public:
    virtual ~ICueBufferController() = default;

    // True when the range round `sample` was requested from `source` (null:
    // the deck's current source).
    virtual bool ensureCueBuffer (int sample, bool isOutPoint, IStereoAudioSource* source) = 0;
    // Gives the same range back; true also when there is nothing to release.
    virtual bool releaseCueBuffer (int sample, bool isOutPoint, IStereoAudioSource* source) = 0;
};

// The deck's controller: ± the configured cue-buffer time at the output
// rate, in whole 16-sample steps, round the clamped sample.
//
// Threads: the audio thread (the cue behaviours' do operations), or while
// the deck does not render.
class CueBufferController : public ICueBufferController
{
public:
    CueBufferController (const DjPlayerConfig& config, const RecievableAudioRenderer& renderer, DjPlayerState& state) noexcept;

    bool ensureCueBuffer (int sample, bool isOutPoint, IStereoAudioSource* source) override;
    bool releaseCueBuffer (int sample, bool isOutPoint, IStereoAudioSource* source) override;

    // The half width in samples.
    int getHalfWidth() const noexcept;

private:
    bool rangeAround (int sample, IStereoAudioSource* source, bool ensure);

    const DjPlayerConfig& config;
    const RecievableAudioRenderer& renderer;
    DjPlayerState& playerState;
};

} // namespace vqxfrm
