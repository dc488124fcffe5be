#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/AudioSource/IStereoAudioSource.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <atomic>

namespace vqxfrm
{

class DjPlayerConfig;
class RecievableAudioRenderer;

// The silent background position of slip mode and the slicer: a position in
// samples of the loaded track that runs on at the deck's normal speed while
// a scratch, loop, held hot cue, reverse or slice is heard, so that the deck
// can land where the track would have been. While running it keeps the
// audio round it resident, so the landing jump never waits for decoding.
//
// States: idle (0), stopped (1, during the block in which it stopped) and
// running (2). A start while stopped continues from the stopped position.
//
// Threads: every operation on the deck's audio thread (or while the deck
// does not render), except the queries, which read single words from any
// thread.
class SlipBackGroundPlayer : public virtual ExistenceConfirmable
{
public:
    static constexpr int kIdle = 0;
    static constexpr int kStopped = 1;
    static constexpr int kRunning = 2;

    SlipBackGroundPlayer (const DjPlayerConfig& config, const RecievableAudioRenderer& renderer) noexcept;
    virtual ~SlipBackGroundPlayer();

    // Starts at `position` (ignored when just stopped). False without a live
    // source or when already running.
    bool startRunning (int position);
    void stopRunning();
    // One block after the deck rendered: the position moves on by
    // blockSamples x speed (always forward), wraps in the loop range when
    // one is set, and stops at the track's last sample.
    void advance (int blockSamples, float speed);
    // The range the position wraps in (the slicer's domain); negative: none.
    void setLoopRange (int in, int out);
    // Takes the deck's new track and grid (null: none).
    void setAudioSource (IStereoAudioSource* source, const FormattedBeatGridPtr& grid);

    int getState() const noexcept { return state.load (std::memory_order_relaxed); }
    bool isRunning() const noexcept { return getState() == kRunning; }
    double getPosition() const noexcept { return position.load (std::memory_order_relaxed); }
    IStereoAudioSource* getSource() const noexcept { return source.get(); }

private:
    // Holds (ensure) or gives back the buffered span round `sample`.
    void spanAround (int sample, bool hold);

    const DjPlayerConfig& config;
    const RecievableAudioRenderer& renderer;
    std::atomic<int> state { kIdle };
    std::atomic<double> position { -1.0 };
    double loopIn = -1.0;
    double loopOut = -1.0;
    StereoAudioSourcePtr<> source;
    FormattedBeatGridPtr beatGrid;
};

} // namespace vqxfrm
