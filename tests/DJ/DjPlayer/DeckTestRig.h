#pragma once

#include "support/TemporaryFolder.h"

#include "tools/djmix/MixRenderer.h"
#include "tools/djmix/MixRunner.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IBeatGrid.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"

#include <algorithm>
#include <functional>
#include <string>
#include <cmath>
#include <vector>

namespace decktest
{

// A stored beat grid of evenly spaced beats at `bpm` from sample 0, as the
// analysis would give a click track.
class SteadyBeatGrid : public vqxfrm::IBeatGrid
{
public:
    SteadyBeatGrid (double bpm, int beats) : tempo (bpm), count (beats) {}

    int getNumBeats (int* completePercent) const override
    {
        if (completePercent != nullptr)
            *completePercent = 100;
        return count;
    }
    int getCompletePercent() const override { return 100; }
    int getBeats (int first, vqxfrm::FormattedBeat* destination, int maximum) const override
    {
        int written = 0;
        for (int i = first; i < count && written < maximum; ++i, ++written)
            destination[written] = { static_cast<float> (tempo), static_cast<std::uint16_t> (i / 4),
                                     static_cast<std::uint8_t> (i % 4), i * 60000.0 / tempo };
        return written;
    }

private:
    double tempo;
    int count;
};

// Two decks of the engine's configuration rendered directly on the test
// thread (recorded as the audio thread), with tracks written into a
// temporary folder and commands given as mix-script lines.
class DeckRig
{
public:
    // `carrier` takes the decks' notifications from the audio thread (null:
    // the engine's own, which tests never drain).
    // `timecode`: both decks are built with timecode (DVS) control.
    explicit DeckRig (int blockFrames = 512, vqxfrm::AudioThreadCallbacker* carrier = nullptr, bool timecode = false);
    // Decks built from `deckConfig` (for instance with the pitch shifter).
    explicit DeckRig (const vqxfrm::DjPlayerConfig& deckConfig, int blockFrames = 512);
    ~DeckRig();

    // Writes a 16-bit stereo WAV track and returns its path.
    std::string writeSine (const std::string& name, double frequency, double seconds, double amplitude = 0.5);
    std::string writeSamples (const std::string& name, const std::vector<float>& mono);

    vqxfrm::DjPlayerUnit& deck (int index) { return renderer.getDeck (index); }
    int blockFrames() const { return block; }

    // Runs script lines (each "TIME_MS deckN COMMAND ARGS") now, between blocks.
    void command (const std::string& lines);

    // Renders `count` blocks (waiting for buffering), appending the left
    // channel to `left`; `afterBlock` sees each block index as it ends.
    void render (int count, std::vector<float>* left = nullptr,
                 const std::function<void (int)>& afterBlock = {});

    // Renders `count` blocks like render, each deck on its own: the left
    // channels of deck 0 and deck 1 are appended to `first` and `second`.
    void renderEach (int count, std::vector<float>& first, std::vector<float>& second,
                     const std::function<void (int)>& afterBlock = {});

    // Loads `path` on deck `index` at `bpm` with a steady grid of `beats`
    // beats from sample 0 (0: no grid), as an analysed track would come.
    void loadGridded (int index, const std::string& path, double bpm, int beats);

    // Plays a whole script through the runner; the left channel.
    std::vector<float> runScript (const std::string& script, double lengthMs,
                                  const std::function<void (std::int64_t)>& afterBlock = {});

    vqxfrm::DirectMixRenderer& getRenderer() { return renderer; }
    vqxfrm::MixRunner& getRunner() { return runner; }

private:
    testkit::TemporaryFolder folder;
    vqxfrm::DjPlayerConfig config;
    const int block;
    vqxfrm::DirectMixRenderer renderer;
    vqxfrm::MixRunner runner;
};

// Deck `index` with a 5 s 440 Hz tone loaded and two blocks rendered.
inline vqxfrm::DjPlayerUnit& deckWithATone (DeckRig& rig, int index = 0)
{
    const auto name = "deck" + std::to_string (index + 1);
    rig.command ("0 " + name + " load " + rig.writeSine (name + "-tone.wav", 440.0, 5.0));
    rig.render (2);
    return rig.deck (index);
}

// The deck's play position and play state as the audio thread left them.
inline int position (vqxfrm::DjPlayerUnit& deck)
{
    return deck.getPlayState()->playingPos.load();
}

inline bool playing (vqxfrm::DjPlayerUnit& deck)
{
    return deck.getPlayState()->playing.load();
}

// The deck's cue state and its running loop.
inline vqxfrm::CueState& cues (vqxfrm::DjPlayerUnit& deck)
{
    return deck.getCueBehaveDispatcher()->getCueState();
}

inline const vqxfrm::CuePoint& runningLoop (vqxfrm::DjPlayerUnit& deck)
{
    return cues (deck).currentLoop;
}

// Single-sample clicks every `spacing` samples from sample `first`.
inline std::vector<float> clickTrack (int spacing, double seconds, int first = 0)
{
    std::vector<float> x (static_cast<std::size_t> (seconds * 44100.0), 0.0f);
    for (auto i = static_cast<std::size_t> (first); i < x.size(); i += static_cast<std::size_t> (spacing))
        x[i] = 0.8f;
    return x;
}

// Single-sample clicks on every beat of a steady grid at `bpm` from sample 0
// (beat k at floor(k x spacing), so tempos whose beat is no whole number of
// samples keep their mean spacing).
inline std::vector<float> beatClicks (double bpm, double seconds)
{
    std::vector<float> x (static_cast<std::size_t> (seconds * 44100.0), 0.0f);
    const double spacing = 44100.0 * 60.0 / bpm;
    for (int beat = 0;; ++beat)
    {
        const auto at = static_cast<std::size_t> (std::floor (beat * spacing));
        if (at >= x.size())
            break;
        x[at] = 0.8f;
    }
    return x;
}

// Sample indexes where the signal rises from silence. A click that falls
// exactly on a loop's wrap is silenced by the wrap's crossfade, never moved.
inline std::vector<std::size_t> clicksIn (const std::vector<float>& x, std::size_t from)
{
    std::vector<std::size_t> at;
    for (std::size_t i = std::max<std::size_t> (from, 1); i < x.size(); ++i)
        if (x[i] > 0.05f && x[i - 1] <= 0.05f)
            at.push_back (i);
    return at;
}

} // namespace decktest
