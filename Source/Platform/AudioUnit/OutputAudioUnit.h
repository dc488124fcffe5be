#pragma once

#include "AudioUnitTypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform
{

// The output audio unit: the system sets its stream format, render callback,
// channel layout, channel map and largest block, initialises and starts it,
// and the unit then calls the render callback on its own thread for every
// hardware block, asking for interleaved signed 16-bit frames. Back-ends
// (ALSA, WAV file or null output, the offline unit of tests) supply the
// thread and where the frames go.
//
// Properties used, as (scope, element):
// - stream format: (input, 0) is what the render callback delivers;
//   (output, 1) is kept and read back as set;
// - render callback and channel layout: (input, 0), layout also (output, 1);
// - channel map: (output, 0): entry j names the stream channel that feeds
//   hardware channel j, -1 for silence; at most 32 entries;
// - maximum frames per slice: (global, 0); a back-end may settle on another
//   size, which the read-back reports.
//
// Threads: properties, initialise, start and stop on one control thread at a
// time. The channel map may also be replaced while the unit runs. stop()
// returns only after the last render call has finished. The render callback
// runs on the back-end's thread.
class OutputAudioUnit
{
public:
    static constexpr int kMaxChannelMapEntries = 32;
    // The largest block a device may hand the render callback; a larger
    // maximum is refused before anything is sized for it.
    static constexpr std::uint32_t kLargestFramesPerSlice = 16384;

    OutputAudioUnit();
    virtual ~OutputAudioUnit();

    OutputAudioUnit (const OutputAudioUnit&) = delete;
    OutputAudioUnit& operator= (const OutputAudioUnit&) = delete;

    AudioStatus setStreamFormat (AudioUnitScope scope, std::uint32_t element, const AudioStreamDescription& format);
    AudioStatus getStreamFormat (AudioUnitScope scope, std::uint32_t element, AudioStreamDescription& format) const;
    AudioStatus setRenderCallback (AudioUnitScope scope, std::uint32_t element, AURenderCallback callback, void* refCon);
    AudioStatus setChannelLayoutTag (AudioUnitScope scope, std::uint32_t element, std::uint32_t layoutTag);
    AudioStatus setChannelMap (AudioUnitScope scope, std::uint32_t element, const std::int32_t* map, int numEntries);
    AudioStatus setMaximumFramesPerSlice (std::uint32_t frames);
    AudioStatus getMaximumFramesPerSlice (std::uint32_t& frames) const;

    AudioStatus initialize();
    AudioStatus uninitialize();
    AudioStatus start();
    AudioStatus stop();

    bool isInitialized() const noexcept { return initialized; }
    bool isStarted() const noexcept { return started.load (std::memory_order_acquire); }

    // The map as last set (empty before any).
    std::vector<std::int32_t> getChannelMap() const;

    // Channels per frame of the rendered stream (0 before a format is set).
    int getStreamChannels() const noexcept { return (int) renderFormat.channelsPerFrame; }

    // Writes hardware frames from stream frames through a channel map:
    // hardware channel h takes stream channel map[mapOffset + h] (silence for
    // -1, an entry past the map or a channel the stream lacks). Without a map
    // (no entries, or a negative offset) channel h takes stream channel h.
    // Real-time safe.
    static void mapChannels (const std::int16_t* stream, int streamChannels, std::int16_t* hardware,
                             int hardwareChannels, const std::int32_t* map, int mapEntries, int mapOffset,
                             std::uint32_t frames) noexcept;

protected:
    // Back-end: begin calling renderBlock on its own thread. Called by start().
    virtual AudioStatus startRendering() = 0;
    // Back-end: stop its thread; returns after its last renderBlock.
    virtual void stopRendering() = 0;
    // Back-end: the largest block it will use when asked for `requested`.
    virtual std::uint32_t settleMaximumFramesPerSlice (std::uint32_t requested) { return requested; }

    // Calls the render callback for `frames` frames into `destination`
    // (frames x getStreamChannels() samples); the block's sample time
    // advances by `frames`. Rendering thread only; real-time safe.
    AudioStatus renderBlock (std::int16_t* destination, std::uint32_t frames) noexcept;

    // mapChannels with the unit's stream and current channel map.
    void mapToHardware (const std::int16_t* stream, std::int16_t* hardware, int hardwareChannels, int mapOffset,
                        std::uint32_t frames) const noexcept;

    AudioStreamDescription renderFormat;

    // Back-end: whether the platform takes a new channel map (a status other
    // than kAudioNoError refuses it, and the map in force stays).
    virtual AudioStatus channelMapStatus() const { return kAudioNoError; }

private:
    // The map as a whole, for the rendering thread: false when two
    // replacements overlapped the read (it then renders silence).
    bool readChannelMap (std::array<std::int32_t, kMaxChannelMapEntries>& map, int& entries) const noexcept;

    AudioStreamDescription inputSideFormat;
    AURenderCallback callback = nullptr;
    void* callbackRefCon = nullptr;
    std::uint32_t maximumFramesPerSlice = 1156; // the platform's default
    bool initialized = false;
    // Release on start/stop, acquire by readers on other threads.
    std::atomic<bool> started { false };
    double sampleTime = 0.0; // rendering thread only

    // The channel map, published whole: the control thread writes the slot
    // not in use and then publishes it (release); a slot's version is odd
    // while it is written, so a reader that overlapped two replacements
    // (the slot it read was rewritten) sees the version change and reads
    // again. The rendering thread never waits.
    struct ChannelMapSlot
    {
        std::array<std::atomic<std::int32_t>, kMaxChannelMapEntries> entries;
        std::atomic<int> count { 0 };
        std::atomic<std::uint32_t> version { 0 };
    };
    std::array<ChannelMapSlot, 2> channelMaps;
    std::atomic<int> publishedChannelMap { 0 };
};

} // namespace platform
