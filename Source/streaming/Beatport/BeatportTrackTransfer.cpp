/*
 * Turns the chunks of a download connection into a playable entry of the byte store. Chunks gather
 * in one block, which is analysed until a frame map appears; that registers the track, and later
 * chunks only move its playable time on. The chunk callback's return value steers the connection,
 * false ending the transfer. Once the connection returns, on the same thread, a registered entry
 * is finished as complete or incomplete.
 */
#include "BeatportTrackTransfer.h"

#include "BeatportCompressDataManager.h"
#include "DownloadConnection.h"

#include "Source/streaming/SoundCloud/SoundCloudFrameMap.h"

#include <algorithm>

namespace beatport
{

namespace
{
struct TransferState
{
    // Handed to the store by pointer at registration; later chunks go on being appended to this
    // same block, while publish passes only counts.
    std::shared_ptr<soundcloud::LockedMemoryBlock> block = std::make_shared<soundcloud::LockedMemoryBlock>();
    soundcloud::FrameMap map;
    int timeScale = 0;
    juce::int64 received = 0;
    juce::int64 total = 0;
    juce::uint64 playable = 0;
    juce::uint64 nextPublish = 0;
    bool registered = false;
    bool complete = false;
};
} // namespace

juce::uint64 BeatportTrackTransfer::playableTime (const soundcloud::FrameMap& map, juce::int64 received)
{
    // Finds the first entry that starts beyond the received bytes, so the map must be sorted by
    // byte offset. With entries at 100, 200 and 300 and 250 bytes received, that is the one at
    // 300, and the time of the one at 200 is returned.
    auto after = std::upper_bound (map.begin(), map.end(), (juce::uint64) received,
                                   [] (juce::uint64 bytes, const soundcloud::FrameMapEntry& e) { return bytes < e.byteOffset; });
    if (after == map.begin())
        return map.empty() ? 0 : (juce::uint64) map.front().samplePosition;
    return (juce::uint64) std::prev (after)->samplePosition;
}

void BeatportTrackTransfer::run (soundcloud::SoundCloudDownloadThread& thread)
{
    const auto path = thread.getTrackKey();
    const auto trackId = BeatportCompressDataManager::trackIdOf (path);
    auto& store = BeatportCompressDataManager::getInstance();
    thread.setStatusMessage (juce::String (trackId));

    TransferState state;
    auto onChunk = [&] (DownloadData& data, DownloadResult result) -> bool {
        if (thread.threadShouldExit())
            return false;
        // A load status of 4 arrives as -1004 and is reported as 4. Codes such as -5 end the
        // transfer without a report.
        if (result < 0)
        {
            // The partner client's load status, to this request's display
            // and those of the track's requests waiting behind it.
            if (result <= -1001)
                thread.reportError (-1000 - result);
            return false;
        }
        if (result == 0)
            return false;

        const auto n = (int) data.chunk.getSize();
        state.total = data.totalSize;
        if (n > 0)
        {
            state.received += n;
            state.block->append (data.chunk.getData(), n);
            // The sample table may span chunks, so the whole block is analysed again after each
            // one until a map comes out.
            if (state.map.empty())
            {
                state.block->withBytes ([&] (const char* bytes, juce::int64 size) {
                    soundcloud::analyseMp4FrameMap (bytes, size, state.map, state.timeScale);
                });
                if (! state.map.empty())
                {
                    const auto totalTime = (juce::uint64) state.map.back().samplePosition;
                    // The entry is added before the announcement, so that a requester acting on it
                    // finds the track.
                    store.addData (path, state.total, totalTime, state.block, nullptr);
                    state.registered = true;
                    state.nextPublish = 0;
                    thread.announceReady();
                    thread.report (0.0);
                }
            }
            if (! state.map.empty())
            {
                state.playable = playableTime (state.map, state.received);
                // Limits how often the store is told. At a time scale of 44,100, publishing at
                // 44,100 puts the next publication beyond 264,600; the floor of 1 keeps the step
                // above zero when the scale is 0.
                if (state.playable > state.nextPublish)
                {
                    store.publish (path, state.total, state.received, state.playable);
                    state.nextPublish = state.playable + (juce::uint64) kPublishSeconds * (juce::uint64) std::max (1, state.timeScale);
                }
                const auto totalTime = (double) std::max<juce::int64> (1, state.map.back().samplePosition);
                thread.report (std::min (1.0, (double) state.playable / totalTime));
            }
        }
        if (result == 2)
            return true;
        // Every byte is in: complete when the map exists, whatever lies after
        // the media data.
        state.complete = ! state.map.empty() && state.received == state.total;
        return state.complete;
    };

    DownloadConnection connection (trackId, onChunk, [&thread] { return thread.threadShouldExit(); });
    connection.run();

    // The time limit between publications can leave the store behind the last chunk, hence one
    // more publication for a complete track before it is finished.
    if (state.registered)
    {
        // The whole track is playable once every byte is in.
        if (state.complete)
            store.publish (path, state.total, state.received, (juce::uint64) state.map.back().samplePosition);
        store.finishData (path, state.complete);
    }
    else if (state.complete)
    {
        store.addData (path, state.total, (juce::uint64) state.map.back().samplePosition, state.block, nullptr);
        store.finishData (path, true);
    }
}

} // namespace beatport
