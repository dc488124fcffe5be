/*
 * Holds what the control thread configures and turns it into render calls. Format, callback and
 * block size are refused while the unit is started, so rendering reads the format and callback
 * without a lock; the channel map can change meanwhile, through two versioned slots. The order
 * needed is a stream format, initialize(), then start(), which has the back-end begin. The
 * back-end calls renderBlock for its blocks and can route the result with mapToHardware.
 */
#include "OutputAudioUnit.h"

#include "LateBlockCounter.h"

#include <chrono>
#include <thread>

namespace platform
{
namespace
{
// Stereo passes with 4 bytes per frame, 2 per channel; this packing is what lets mapChannels step
// through frames by channel count alone.
bool isSixteenBitPcm (const AudioStreamDescription& f)
{
    return f.formatId == kAudioFormatLinearPCM && (f.formatFlags & kLinearPCMFormatFlagIsSignedInteger) != 0
        && (f.formatFlags & kLinearPCMFormatFlagIsFloat) == 0 && f.bitsPerChannel == 16 && f.framesPerPacket == 1
        && f.channelsPerFrame >= 1 && f.channelsPerFrame <= 8 && f.bytesPerFrame == 2 * f.channelsPerFrame;
}
} // namespace

OutputAudioUnit::OutputAudioUnit()
{
    // The slot gives its entries no initialiser, unlike count and version, so they start as
    // silence here.
    for (auto& slot : channelMaps)
        for (auto& entry : slot.entries)
            entry.store (-1, std::memory_order_relaxed);
}

OutputAudioUnit::~OutputAudioUnit() = default;

AudioStatus OutputAudioUnit::setStreamFormat (AudioUnitScope scope, std::uint32_t element,
                                           const AudioStreamDescription& format)
{
    if (isStarted())
        return kAudioUnitErr_CannotDoInCurrentContext;

    if (scope == AudioUnitScope::input && element == 0)
    {
        if (! isSixteenBitPcm (format))
            return kAudioUnitErr_FormatNotSupported;
        renderFormat = format;
        return kAudioNoError;
    }

    if (scope == AudioUnitScope::output && element == 1)
    {
        inputSideFormat = format;
        return kAudioNoError;
    }

    return kAudioUnitErr_InvalidElement;
}

AudioStatus OutputAudioUnit::getStreamFormat (AudioUnitScope scope, std::uint32_t element,
                                           AudioStreamDescription& format) const
{
    if (scope == AudioUnitScope::input && element == 0)
        format = renderFormat;
    else if (scope == AudioUnitScope::output && element == 1)
        format = inputSideFormat;
    else
        return kAudioUnitErr_InvalidElement;
    return kAudioNoError;
}

AudioStatus OutputAudioUnit::setRenderCallback (AudioUnitScope scope, std::uint32_t element, AURenderCallback newCallback,
                                             void* refCon)
{
    if (scope != AudioUnitScope::input || element != 0)
        return kAudioUnitErr_InvalidElement;
    if (isStarted())
        return kAudioUnitErr_CannotDoInCurrentContext;
    callback = newCallback;
    callbackRefCon = refCon;
    return kAudioNoError;
}

AudioStatus OutputAudioUnit::setChannelLayoutTag (AudioUnitScope scope, std::uint32_t element, std::uint32_t layoutTag)
{
    const bool known = (scope == AudioUnitScope::input && element == 0) || (scope == AudioUnitScope::output && element == 1);
    if (! known)
        return kAudioUnitErr_InvalidElement;
    // The tag is checked but not stored, and the stream's channel count plays no part in the
    // answer.
    return layoutTag == kAudioChannelLayoutTag_Stereo ? kAudioNoError : kAudioUnitErr_InvalidPropertyValue;
}

AudioStatus OutputAudioUnit::setChannelMap (AudioUnitScope scope, std::uint32_t element, const std::int32_t* map,
                                         int numEntries)
{
    if (scope != AudioUnitScope::output || element != 0)
        return kAudioUnitErr_InvalidElement;
    // Zero entries are valid, even with a null map, and bring back straight channel-for-channel
    // routing.
    if (numEntries < 0 || numEntries > kMaxChannelMapEntries || (numEntries > 0 && map == nullptr))
        return kAudio_ParamError;

    // Asked before a slot is touched, so a refusal leaves the published map as it was.
    if (const auto status = channelMapStatus(); status != kAudioNoError)
        return status;

    // Picks the slot that is not published: slot 1 while slot 0 is in use. Its version goes, say,
    // from 4 to 5 while entries change and to 6 once they are whole. A reader still on this slot
    // from an earlier publication finds the number odd or changed and discards its copy.
    auto& slot = channelMaps[(size_t) (1 - publishedChannelMap.load (std::memory_order_relaxed))];
    const auto version = slot.version.load (std::memory_order_relaxed);
    slot.version.store (version + 1, std::memory_order_relaxed);
    // The odd version is visible before any entry changes.
    std::atomic_thread_fence (std::memory_order_release);
    // Writes all 32 entries, so nothing of a longer earlier map is left behind.
    for (int i = 0; i < kMaxChannelMapEntries; ++i)
        slot.entries[(size_t) i].store (i < numEntries ? map[i] : -1, std::memory_order_relaxed);
    slot.count.store (numEntries, std::memory_order_relaxed);
    // Release: the entries are visible before the even version and before
    // the slot is published.
    slot.version.store (version + 2, std::memory_order_release);
    publishedChannelMap.store (&slot == &channelMaps[0] ? 0 : 1, std::memory_order_release);
    return kAudioNoError;
}

bool OutputAudioUnit::readChannelMap (std::array<std::int32_t, kMaxChannelMapEntries>& map, int& entries) const noexcept
{
    // The bounded attempts keep the rendering thread from spinning behind a busy writer. Each one
    // looks up the published slot afresh, so a retry can move on to the newer map.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto& slot = channelMaps[(size_t) publishedChannelMap.load (std::memory_order_acquire)];
        const auto before = slot.version.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            continue;
        entries = slot.count.load (std::memory_order_relaxed);
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = slot.entries[i].load (std::memory_order_relaxed);
        // The entries are read before the version is read again.
        std::atomic_thread_fence (std::memory_order_acquire);
        if (slot.version.load (std::memory_order_relaxed) == before)
            return true;
    }
    return false;
}

std::vector<std::int32_t> OutputAudioUnit::getChannelMap() const
{
    std::array<std::int32_t, kMaxChannelMapEntries> map {};
    int entries = 0;
    // A failed read also gives an empty vector, the same answer as no map.
    if (! readChannelMap (map, entries))
        return {};
    return { map.begin(), map.begin() + entries };
}

AudioStatus OutputAudioUnit::setMaximumFramesPerSlice (std::uint32_t frames)
{
    if (frames == 0 || frames > kLargestFramesPerSlice)
        return kAudio_ParamError;
    if (isStarted())
        return kAudioUnitErr_CannotDoInCurrentContext;
    // The back-end has the last word, so the stored size can differ from the request; read it back
    // before sizing buffers.
    maximumFramesPerSlice = settleMaximumFramesPerSlice (frames);
    return kAudioNoError;
}

AudioStatus OutputAudioUnit::getMaximumFramesPerSlice (std::uint32_t& frames) const
{
    frames = maximumFramesPerSlice;
    return kAudioNoError;
}

AudioStatus OutputAudioUnit::initialize()
{
    if (renderFormat.channelsPerFrame == 0)
        return kAudioUnitErr_FormatNotSupported;
    initialized = true;
    return kAudioNoError;
}

AudioStatus OutputAudioUnit::uninitialize()
{
    stop();
    initialized = false;
    return kAudioNoError;
}

AudioStatus OutputAudioUnit::start()
{
    if (! initialized)
        return kAudioUnitErr_Uninitialized;
    if (isStarted())
        return kAudioNoError;

    // The flag is set only once the back-end succeeds, so a failed start leaves the unit stopped.
    // startRendering must not wait for isStarted(), which is still false during the call.
    const auto status = startRendering();
    if (status == kAudioNoError)
        started.store (true, std::memory_order_release);
    return status;
}

AudioStatus OutputAudioUnit::stop()
{
    if (! isStarted())
        return kAudioNoError;
    // Cleared before the wait, so a back-end that tests isStarted(), as the offline unit's pull
    // does, turns new blocks away while stopRendering waits for the last one.
    started.store (false, std::memory_order_release);
    stopRendering();
    return kAudioNoError;
}

AudioStatus OutputAudioUnit::renderBlock (std::int16_t* destination, std::uint32_t frames) noexcept
{
    const auto bytes = frames * renderFormat.bytesPerFrame;

    AudioBufferList list;
    list.numberBuffers = 1;
    list.buffers[0].numberChannels = renderFormat.channelsPerFrame;
    list.buffers[0].dataByteSize = bytes;
    list.buffers[0].data = destination;

    AudioTimeStamp stamp;
    stamp.sampleTime = sampleTime;
    stamp.hostTime = (std::uint64_t) std::chrono::duration_cast<std::chrono::nanoseconds> (
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    // The stamp carries the block's first frame: blocks of 512 are stamped 0, 512, 1024. The count
    // advances even if the callback then fails, and neither start() nor stop() resets it.
    sampleTime += frames;

    if (const int stall = LateBlockCounter::device().takeTestStall(); stall > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (stall));

    AudioUnitRenderActionFlags flags = 0;
    // Having no callback is a valid state: the block is zeroed, so stale samples in the
    // destination are not played.
    if (callback == nullptr)
    {
        for (std::uint32_t i = 0; i < frames * renderFormat.channelsPerFrame; ++i)
            destination[i] = 0;
        return kAudioNoError;
    }
    return callback (callbackRefCon, &flags, &stamp, 0, frames, &list);
}

void OutputAudioUnit::mapToHardware (const std::int16_t* stream, std::int16_t* hardware, int hardwareChannels,
                                     int mapOffset, std::uint32_t frames) const noexcept
{
    std::array<std::int32_t, kMaxChannelMapEntries> map {};
    int entries = 0;
    if (! readChannelMap (map, entries))
    {
        // All 32 entries are claimed because zero entries would mean no map and let the channels
        // through unmapped.
        map.fill (-1); // silence rather than a half-replaced map
        entries = kMaxChannelMapEntries;
    }

    mapChannels (stream, (int) renderFormat.channelsPerFrame, hardware, hardwareChannels, map.data(), entries,
                 mapOffset, frames);
}

void OutputAudioUnit::mapChannels (const std::int16_t* stream, int streamChannels, std::int16_t* hardware,
                                   int hardwareChannels, const std::int32_t* map, int mapEntries, int mapOffset,
                                   std::uint32_t frames) noexcept
{
    // The buffers must not overlap: in place, map {1, 0} would overwrite channel 0 before it is
    // read for channel 1.
    const bool mapped = mapEntries > 0 && mapOffset >= 0;

    for (std::uint32_t f = 0; f < frames; ++f)
    {
        const auto* in = stream + (size_t) f * (size_t) streamChannels;
        auto* out = hardware + (size_t) f * (size_t) hardwareChannels;

        for (int h = 0; h < hardwareChannels; ++h)
        {
            // For a stereo stream and map {-1, -1, 0, 1}, offset 0 feeds hardware channels 2 and
            // 3, while offset 2 feeds channels 0 and 1. A fifth hardware channel at offset 0 lies
            // past the map and stays silent.
            int source = h;
            if (mapped)
                source = mapOffset + h < mapEntries ? map[mapOffset + h] : -1;
            out[h] = (source >= 0 && source < streamChannels) ? in[source] : std::int16_t (0);
        }
    }
}

} // namespace platform
