#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/TrackInfo.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace db
{

// The browser's record of one library track: the main-table row of an
// identity or of a stored location, read once when the record is made. A
// record without a row is not valid and answers the default identity
// (audio type 1, kind 1, unique id 0), empty texts and zero numbers.
//
// Threads: a plain value; any thread may make one (one library read).
class TrackInfoContainer
{
public:
    TrackInfoContainer() = default;

    // The row of the identity, when the main table holds exactly one.
    static TrackInfoContainer withAudioID (LBDBManager& library, const AudioID& track);
    // The row whose stored location equals `filePath` (normalised first).
    static TrackInfoContainer withFilePath (LBDBManager& library, const juce::String& filePath);
    // The row of the identity with what its analysis files hold: the
    // whole-track waveform and the song structure (and the cues). The rows
    // of the lists and the cells' BPM and key reads use withAudioID, which
    // reads no file.
    static TrackInfoContainer withAnalysis (LBDBManager& library, const AudioID& track);

    bool isValid() const noexcept { return row.has_value(); }
    AudioID audioID() const;
    juce::String title() const { return row ? row->title : juce::String(); }
    juce::String artist() const { return row ? row->artist : juce::String(); }
    juce::String album() const { return row ? row->album : juce::String(); }
    juce::String key() const { return row ? row->key : juce::String(); }
    juce::String filePath() const { return row ? row->filePath : juce::String(); }
    // The artwork address a streamed track was stored with.
    juce::String imageUrl() const { return row ? row->imageURL.toString() : juce::String(); }
    double duration() const noexcept { return row ? row->duration : 0.0; }
    // BPM x 100.
    std::uint32_t bpm() const noexcept { return row && row->bpm > 0 ? (std::uint32_t) row->bpm : 0u; }
    bool analyzed() const noexcept { return row && row->analyzed; }
    std::int64_t genreCategory() const noexcept { return row ? row->genreCategory : 0; }
    bool analyzedSongStruct() const noexcept { return row && (row->analyzeStatus & kStatusSongStructure) != 0; }
    // No row, or an analysis that was attempted and neither runs nor
    // succeeded.
    bool unsupported() const noexcept
    {
        return ! row || ((row->analyzeStatus & kStatusAttempted) != 0 && (row->analyzeStatus & (kStatusRunning | kStatusAnalysed)) == 0);
    }

    // The whole-track waveform and the song structure read with the record
    // (withAnalysis); none without them. They live as long as the record.
    const std::vector<sWholeWaveInfo>* wholeWaveInfo() const noexcept
    {
        return analysis != nullptr && ! analysis->overview.empty() ? &analysis->overview : nullptr;
    }
    const SongStructInfo* songStructInfo() const noexcept { return analysis != nullptr ? analysis->songStructure.get() : nullptr; }

    // The text that sorts the record under a music library item's key:
    // "title" the title, "artist" the artist, "albumTrackNumber" the album
    // title (so records in an album section order by album); none for any
    // other key.
    std::optional<juce::String> valueForKeyPath (const juce::String& key) const;

private:
    std::optional<LBDBData> row;
    std::shared_ptr<const TrackInfo> analysis;
};

} // namespace db
