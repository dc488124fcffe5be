#include "TrackTable.h"

#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"

#include <algorithm>
#include <cmath>

namespace djplay
{

TrackTable::TrackTable()
{
    db::setTrackInfoSource ([this] (const AudioID& id) { return getTrackInfo (id); });
}

TrackTable::~TrackTable()
{
    db::setTrackInfoSource ({});
}

void TrackTable::registerTrack (const AudioID& id, const Entry& entry)
{
    const std::lock_guard<std::mutex> held (lock);
    entries[{ id.audioType, id.uniqueId }] = entry;
}

void TrackTable::updateGrid (const AudioID& id, const std::vector<db::sBeatInfo>& grid)
{
    const std::lock_guard<std::mutex> held (lock);
    if (const auto found = entries.find ({ id.audioType, id.uniqueId }); found != entries.end() && ! grid.empty())
        found->second.grid = grid;
}

bool TrackTable::holds (const AudioID& id) const
{
    const std::lock_guard<std::mutex> hold (lock);
    return entries.count ({ id.audioType, id.uniqueId }) != 0;
}

std::unique_ptr<db::TrackInfo> TrackTable::getTrackInfo (const AudioID& id) const
{
    Entry entry;
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto found = entries.find ({ id.audioType, id.uniqueId });
        if (found == entries.end())
            return nullptr;
        entry = found->second;
    }
    auto info = std::make_unique<db::TrackInfo>();
    std::vector<db::CueInfo> cues;
    if (entry.analysisFile.existsAsFile())
    {
        db::readGridAndHotCues (entry.analysisFile.getFullPathName(), info->beatGrid, cues, false);
        // The phrases of an analysed track lie in the .EXT beside its .DAT.
        info->songStructure = db::readSongStructure (entry.analysisFile.withFileExtension (".EXT").getFullPathName());
    }
    // Hot cues set on the decks are kept in the track's own analysis files
    // (those of its location); each of them replaces the file's cue of that
    // number, and their grid serves when the file beside has none.
    juce::String libraryDat;
    if (entry.location.isNotEmpty() && analyzer::AnalysisFileHelpers::findAnalyzeFile (entry.location, libraryDat, false)
        && juce::File (libraryDat) != entry.analysisFile)
    {
        std::vector<db::sBeatInfo> keptGrid;
        std::vector<db::CueInfo> kept;
        if (db::readGridAndHotCues (libraryDat, keptGrid, kept, false))
        {
            for (auto& cue : kept)
            {
                cues.erase (std::remove_if (cues.begin(), cues.end(),
                                            [&] (const db::CueInfo& c) { return c.hotCueNumber == cue.hotCueNumber; }),
                            cues.end());
                cues.push_back (std::move (cue));
            }
            if (info->beatGrid.empty())
                info->beatGrid = std::move (keptGrid);
        }
    }
    // A track with neither a given grid, an analysis file beside it nor hot
    // cues kept for it is answered by the library, which holds its analysis
    // once that has run.
    if (! entry.grid && ! entry.analysisFile.existsAsFile() && cues.empty())
        return nullptr;
    for (auto& cue : cues)
        info->cues.push_back (std::make_unique<db::CueInfo> (std::move (cue)));
    if (entry.grid)
        info->beatGrid = *entry.grid;
    info->beatCount = (std::int32_t) info->beatGrid.size();
    return info;
}

AudioID TrackTable::identityOf (const juce::String& location)
{
    AudioID id;
    id.audioType = 7;
    id.kind = 1;
    // A stable non-zero key from the location.
    id.uniqueId = (std::int64_t) (location.hashCode64() & 0x7fffffffffffffff) | 1;
    return id;
}

std::vector<db::sBeatInfo> TrackTable::steadyGrid (double bpm, double firstBeatMs, int count)
{
    std::vector<db::sBeatInfo> beats;
    beats.reserve ((size_t) std::max (0, count));
    for (int i = 0; i < count; ++i)
        beats.push_back ({ (std::uint16_t) (i % 4 + 1), (std::uint16_t) std::lround (bpm * 100.0),
                           (std::uint32_t) std::lround (firstBeatMs + i * 60000.0 / bpm) });
    return beats;
}

} // namespace djplay
