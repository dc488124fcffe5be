/*
 * Lets jog code run in a test without a real deck, controller or clock. FakeDeckList installs
 * itself as the deck list and switches JogClock to manual time; the code under test finds its
 * FakeJogDeck there, and the deck writes down each command it receives. Blocks registered with a
 * deck run when the test calls runBlock, which also moves the clock. RecordingProcessor sits
 * behind a chain member instead and notes what that member hands on. Create the FakeDeckList
 * before the processors and chains that use it, and let it outlive them.
 */
#pragma once

#include "Source/controller/jog/ControllerPerformanceProcessor.h"
#include "Source/controller/jog/JogClock.h"
#include "Source/controller/jog/JogDeck.h"

#include <algorithm>
#include <string>
#include <vector>

namespace jogtest
{

// runBlock repeats this size and rate as its default arguments; change them together, or steps of
// kBlockMs no longer match the clock.
constexpr int kBlockFrames = 256;
constexpr int kBlockRate = 44100;
constexpr double kBlockMs = kBlockFrames * 1000.0 / kBlockRate; // 5.805 ms

// What a chain member handed to the next one.
struct Handed
{
    std::string what; // "process", "flush", "stop", "touch", "release", "jogPause", "vinyl", ...
    // value holds the count, the counts per rotation, or 1 and 0 for on and off; ms is kept for
    // process and flush and stays 0 for the rest.
    double value = 0.0, ms = 0.0;
};

// Ends the chain: calls are stored in order and not passed on. The times given to setTouch and
// setJogPause are dropped.
class RecordingProcessor : public DjController::ControllerPerformanceProcessor
{
public:
    std::vector<Handed> calls;

    void process (double count, double ms) override { calls.push_back ({ "process", count, ms }); }
    void flush (double ms) override { calls.push_back ({ "flush", 0.0, ms }); }
    void stop() override { calls.push_back ({ "stop" }); }
    void setTouch (bool touched, double) override { calls.push_back ({ touched ? "touch" : "release" }); }
    void setJogPause (bool on, double) override { calls.push_back ({ "jogPause", on ? 1.0 : 0.0 }); }
    void setVinyl (bool on) override { calls.push_back ({ "vinyl", on ? 1.0 : 0.0 }); }
    void setCountPerRotate (int n) override { calls.push_back ({ "countPerRotate", (double) n }); }

    std::vector<double> processed() const
    {
        std::vector<double> counts;
        for (const auto& call : calls)
            if (call.what == "process")
                counts.push_back (call.value);
        return counts;
    }
    bool saw (const std::string& what) const
    {
        return std::any_of (calls.begin(), calls.end(), [&] (const Handed& c) { return c.what == what; });
    }
};

// A deck that records the jog processors' commands, with a state the test
// sets, and a controller-performance hook the test runs block by block.
class FakeJogDeck : public DjController::JogDeck, public vqxfrm::IControllerPerformance
{
public:
    // What value means depends on the command: a speed for scratch, the difference for bend, a
    // position in ms for move. flag holds exitBackCue for scratch and play for move.
    struct Command
    {
        std::string what; // "scratch", "stopScratch", "bend", "move"
        bool touching = false;
        double value = 0.0;
        bool flag = false;
    };
    std::vector<Command> commands;
    // The tests use 0x10 for a loaded, paused deck and 0x110 for a playing one.
    std::uint32_t playMode = 0x10;
    bool reverse = false;
    float tempoDiff = 0.0f;
    int elapsedMs = 0, lengthMs = 180000;
    std::vector<vqxfrm::IControllerPerformanceProcessBlock*> blocks;

    int scratch (vqxfrm::IControlClient*, bool touching, float speed, bool exitBackCue) override
    {
        // The float speed is widened to double here, so tests compare with a tolerance, cast back
        // to float, or use values that a float holds exactly, such as 0.25.
        commands.push_back ({ "scratch", touching, speed, exitBackCue });
        return 1;
    }
    int stopScratch (vqxfrm::IControlClient*, bool flag) override
    {
        commands.push_back ({ "stopScratch", false, 0.0, flag });
        return 1;
    }
    int setBendDiff (vqxfrm::IControlClient*, float diff) override
    {
        commands.push_back ({ "bend", false, diff });
        return 1;
    }
    int movePlayPositionMs (vqxfrm::IControlClient*, int positionMs, bool play) override
    {
        commands.push_back ({ "move", false, (double) positionMs, play });
        // The next jump starts where this one ended. The position is not limited to lengthMs, so
        // keeping a jump inside the track is left to the code under test.
        elapsedMs = positionMs;
        return 1;
    }
    std::uint32_t getPlayMode() override { return playMode; }
    bool isReversePlayMode() override { return reverse; }
    float getTempoRatioDiffPercent() override { return tempoDiff; }
    int getElapsedTimeMs() override { return elapsedMs; }
    int getAudioSourceLengthMs() override { return lengthMs; }
    vqxfrm::IControllerPerformance* getControllerPerformance() override { return this; }

    void addProcessBlock (vqxfrm::IControllerPerformanceProcessBlock* block) override { blocks.push_back (block); }
    void removeProcessBlock (vqxfrm::IControllerPerformanceProcessBlock* block) override
    {
        // Removes each entry equal to block; a block that was never added changes nothing.
        blocks.erase (std::remove (blocks.begin(), blocks.end(), block), blocks.end());
    }

    // One audio block: the hooks around it, the clock moved on by its length.
    void runBlock (int samples = 256, int rate = 44100, int scratchInput = 0)
    {
        // The clock moves between the two hooks, so the post-rendering hook already sees the
        // block's time as passed. A hook must not add or remove blocks, as that would invalidate
        // these loops.
        for (auto* block : blocks)
            block->processPreCommand (samples, rate);
        DjController::JogClock::advanceManualMs (samples * 1000.0 / rate);
        for (auto* block : blocks)
            block->processPostRendering (samples, rate, scratchInput);
    }

    // Hands over the commands so far and empties the list, so that the next check counts from
    // index 0. Play mode, position and blocks stay.
    std::vector<Command> take() { return std::exchange (commands, {}); }
    int countOf (const std::string& what) const
    {
        return (int) std::count_if (commands.begin(), commands.end(), [&] (const Command& c) { return c.what == what; });
    }
};

// Installs decks 1..n for a test and a manual clock; takes both away after.
class FakeDeckList : public DjController::JogDeckList
{
public:
    // The vector gets its full size here and is never resized, so deck pointers stay valid for the
    // list's lifetime.
    explicit FakeDeckList (int count = 2, double startMs = 100000.0) : decks ((std::size_t) count)
    {
        DjController::JogClock::setManualMs (startMs);
        setInstance (this);
    }
    ~FakeDeckList() override
    {
        setInstance (nullptr);
        DjController::JogClock::useSystemTime();
    }
    int getDeckCount() const override { return (int) decks.size(); }
    DjController::JogDeck* getDeck (int index) const override
    {
        // Index counts from 0 and gives null outside the list, whereas deck() below counts from 1:
        // deck (1) is getDeck (0).
        return index >= 0 && index < (int) decks.size() ? const_cast<FakeJogDeck*> (&decks[(std::size_t) index]) : nullptr;
    }
    // There is no range check: number must be from 1 to getDeckCount().
    FakeJogDeck& deck (int number) { return decks[(std::size_t) number - 1]; }

private:
    std::vector<FakeJogDeck> decks;
};

} // namespace jogtest
