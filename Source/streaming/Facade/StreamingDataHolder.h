#pragma once

#include "StreamingData.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace streaming
{

// The result cache of one service: a StreamingData for each result kind
// 0 to 8 (one track by id, default list, BPM suggestions, related tracks,
// search, genres, genre tracks, playlists, playlist tracks) and every track
// any track request received, by id (the latest record per id). An
// operation that names a kind outside 0 to 8 does nothing: getters give
// nothing and hasMore answers false.
//
// Threads: as StreamingData; the track map has a lock of its own. The kinds
// are made with the holder and never change.
class StreamingDataHolder
{
public:
    static constexpr int kKinds = 9;

    StreamingDataHolder();

    std::shared_ptr<const db::StreamTrack> getTrack (std::int64_t trackID) const;
    void addTrackCache (const std::vector<std::shared_ptr<const db::StreamTrack>>& tracks);

    void addCacheList (int kind, std::int64_t cacheID, const StreamingData::List& items);
    void addCacheList (int kind, const juce::String& cacheKey, const StreamingData::List& items);
    std::optional<StreamingData::List> getCacheList (int kind, std::int64_t cacheID) const;
    std::optional<StreamingData::List> getCacheList (int kind, const juce::String& cacheKey) const;

    // Every list and more flag of every kind, or of one kind; the tracks by
    // id stay.
    void removeAllCache();
    void removeAllCache (int kind);

    void addOperation (int kind, std::shared_ptr<platform::Operation> operation);
    void cancelAllOperation (int kind);
    void waitUntilAllOperationsAreFinished (int kind);

    void setHasMore (int kind, std::int64_t cacheID, bool hasMore);
    void setHasMore (int kind, const juce::String& cacheKey, bool hasMore);
    bool hasMore (int kind, std::int64_t cacheID) const;
    bool hasMore (int kind, const juce::String& cacheKey) const;

    // The key of a numeric list id: its decimal text.
    static juce::String keyOf (std::int64_t cacheID) { return juce::String (cacheID); }

private:
    StreamingData* data (int kind) const;

    std::array<std::unique_ptr<StreamingData>, kKinds> streamDatas;
    mutable std::mutex trackLock;
    std::map<std::int64_t, std::shared_ptr<const db::StreamTrack>> track;
};

} // namespace streaming
