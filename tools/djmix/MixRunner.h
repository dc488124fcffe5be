#pragma once

#include "DeckCommands.h"
#include "MixRenderer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dsp
{
class TimeStretchFGPR;
}

namespace vqxfrm
{

// Plays a mix script on a renderer: each command runs between blocks,
// before the first block that starts at or after its time; rendering runs
// as fast as the decks' tracks are buffered and their stretch workers keep
// up, so the result does not depend on the machine's speed.
//
// Threads: the thread that calls run renders and commands; it is recorded
// as the engine's audio thread.
class MixJogs;

class MixRunner
{
public:
    using Sink = std::function<bool (const float* left, const float* right, int frames)>;

    explicit MixRunner (MixRenderer& renderer);
    ~MixRunner();

    // Renders `lengthMs` (negative: until every command has run and no deck
    // sounds) and hands each block to `sink`. False with a reason on failure.
    bool run (const MixScript& script, double lengthMs, const Sink& sink, std::string& error);

    // Called after each block (for tests that watch the decks).
    std::function<void (std::int64_t block)> afterBlock;

    // Waits until every deck that sounds, and every playing sampler track,
    // can read what its next block needs.
    bool waitForBuffering (std::string& error);
    // Waits until the decks' master-tempo workers have caught up.
    void waitForStretchWorkers();
    // The deck's master-tempo stretcher with its worker thread (null when
    // the deck has none).
    static dsp::TimeStretchFGPR* stretchWorker (DjPlayerUnit& deck);

    // Delivers the decks' notifications raised on the audio thread, as the
    // engine's 16 ms timer would (the runner's thread is the message thread
    // too, and its message loop does not run while it renders). A load onto
    // a deck that holds a track goes on from one of them. An instant double
    // waiting for a master is retried here too.
    void deliverNotifications();

    static constexpr double kLongestMixMs = 3600000.0;

private:
    // A deck or a sampler track still sounds.
    bool anyDeckSounds();
    // Waits until every playing sampler track can read its next blocks.
    bool waitForClipBuffering (std::string& error);

    MixRenderer& renderer;
    // The decks' jog chains, made by the first jog word.
    std::unique_ptr<MixJogs> jogs;
};

} // namespace vqxfrm
