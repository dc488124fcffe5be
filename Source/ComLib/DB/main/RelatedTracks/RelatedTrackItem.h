#pragma once

#include "RelatedTrackInfo.h"
#include "Source/ComLib/DB/main/LBDBData.h"
#include "Source/streaming/StreamingRecords.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include <memory>

namespace db
{

// Related-track records from the three kinds of source object.
//
// Threads: any thread but the audio thread.
struct RelatedTrackItem
{
    // A music-library item, with its library row when it has one (key,
    // tempo, date and genre categories then come from the row).
    static std::unique_ptr<RelatedTrackInfo> createRelatedTrackInfo (const platform::MediaItem& item, const LBDBData* row);

    // A streaming track known by `track`'s identity (audio type 2 or 6);
    // dated today.
    static std::unique_ptr<RelatedTrackInfo> createRelatedTrackInfo (const AudioID& track, const streaming::Track& stream);

    // A library row (recordings, imported files, demo tracks, streaming
    // tracks the library holds).
    static std::unique_ptr<RelatedTrackInfo> createRelatedTrackInfo (const LBDBData& row);
};

} // namespace db
