#pragma once

#include "AnalysisExtFile.h"

#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace analyzer_
{

// True when an extended cue entry describes the cue: same hot-cue number and
// type, and the same in time (and out time for a loop), compared in
// milliseconds when the time bases differ.
bool cueMatchesExtEntry (const CUE_EXT_DATA& entry, const AnalysisCueRecord& cue);

// The cue as the store's callers exchange it, from a cue-list entry.
AnalysisCueRecord cueFromEntry (const CueEntry& entry);

// The process-wide store through which every reader and writer of analysis
// files works. It holds up to twenty open .DAT files and twenty open .EXT
// files as in-memory records, each in a slot named by the key of the file's
// path (analysisPathKey). Results are 0 or the negative codes of
// AnalysisFileCodes.h; an operation on a key that is not open returns -4.
//
// Saves write the whole file to a temporary file beside it and rename it over
// the old one, so a failed or interrupted save leaves the previous file; the
// record then stays dirty.
//
// Threads: any thread except the audio thread. Each table has a lock, each
// slot a lock held for a whole operation on its record, and one lock
// serialises all file input and output; all are recursive with priority
// inheritance. Lock order: slot lock, then the I/O lock; the table lock is
// only taken briefly inside either. Callers that run a sequence of
// operations on one track's files (open ... close) hold the process-wide
// analysis lock (AnalysisFileHelpers.h) around it.
class CMusicAnalyzeFile : public juce::DeletedAtShutdown
{
public:
    static constexpr int kSlotCount = 20;

    static CMusicAnalyzeFile* getInstance();
    // The store when it has been made and not yet deleted; never makes it.
    static CMusicAnalyzeFile* getInstanceWithoutCreating() noexcept { return instance.load (std::memory_order_acquire); }

    // .DAT files ------------------------------------------------------------

    // A new record for a new file (nothing is read or written).
    int create (const juce::String& datPath, std::uint32_t& key);
    // Reads the file into a new record; with headerOnly only "QMAI" and
    // "QPTH" (which is also how an .EXT file's path is read).
    int open (const juce::String& datPath, std::uint32_t& key, bool headerOnly);
    // Frees the record unsaved; an unknown key is ignored.
    void close (std::uint32_t key);
    int save (std::uint32_t key, bool headerOnly);

    int getCuePoints (std::uint32_t key, int& count, std::array<AnalysisCueRecord, 3>& cues);
    int setFilePath (std::uint32_t key, const juce::String& location);
    int setBeatGrid (std::uint32_t key, const db::sBeatInfo* entries, int count);
    int getBeatGrid (std::uint32_t key, std::vector<db::sBeatInfo>& entries);
    int setCuePoint (std::uint32_t key, const AnalysisCueRecord& cue);
    int removeCuePoint (std::uint32_t key, const AnalysisCueRecord& cue);

    // Calls `reader` with the record under its slot lock.
    int readDatRecord (std::uint32_t key, const std::function<void (const AnalysisDatRecord&)>& reader);

    // .EXT files ------------------------------------------------------------

    int loadExtFile (const juce::String& extPath, std::uint32_t& key);
    void releaseExtFile (std::uint32_t key);
    // Writes a dirty record; -4 when the key is unknown or nothing changed.
    int saveExtFile (std::uint32_t key);

    int getHotCueExtInfo (std::uint32_t key, const AnalysisCueRecord& cue, cue_ext_data_t& info);
    // 0 also for an unknown key or a file without a song structure.
    int getSongStructInfo (std::uint32_t key, db::SongStructInfo& info);
    int setExtPath (std::uint32_t key, const juce::String& location);
    int setExtHotCue (std::uint32_t key, const AnalysisCueRecord& cue);
    int removeExtHotCue (std::uint32_t key, int hotCueNumber);
    int removeHotCueExtInfo (std::uint32_t key, const AnalysisCueRecord& cue);

    // Drops the extended hot-cue and memory-cue entries ("QCO2") of the .EXT
    // record that no cue describes any more: neither a cue of the .DAT
    // record (its hot cues, its memory list) nor one of the .EXT record's
    // own cue lists. Does nothing unless both keys are non-zero; the caller
    // saves the .EXT record.
    int removeUnmatchedCueExtData (std::uint32_t datKey, std::uint32_t extKey);

    int readExtRecord (std::uint32_t key, const std::function<void (const AnalysisExtRecord&)>& reader);
    // Calls `editor` under the slot lock; the record is marked dirty when it
    // returns true.
    int editExtRecord (std::uint32_t key, const std::function<bool (AnalysisExtRecord&)>& editor);

    // Replaces the colour overview in an .EXT file directly on the file
    // (ColourOverviewFile.h). A record of that file open in the store takes
    // the new overview too, so its next save keeps it. 0 or -1.
    int replaceColourOverview (const juce::String& extPath, const db::sWholeWaveInfo* columns);

private:
    enum SlotState : std::uint8_t
    {
        slotOpen = 0,
        slotReserved = 2,
        slotFree = 0xFE
    };

    template <typename Record>
    struct Slot
    {
        std::uint32_t key = 0;
        std::unique_ptr<Record> record;
        vqxfrm::PriorityInheritanceMutex lock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };
        bool dirty = false;
        std::uint8_t state = slotFree;
    };

    template <typename Record>
    struct Table
    {
        std::array<Slot<Record>, kSlotCount> slots;
        vqxfrm::PriorityInheritanceMutex lock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };
        int openCount = 0;
        int reservedCount = 0;
    };

    CMusicAnalyzeFile() = default;
    ~CMusicAnalyzeFile() override;

    template <typename Record>
    int reserveSlot (Table<Record>& table, std::uint32_t key);
    template <typename Record>
    int commitSlot (Table<Record>& table, int index, std::uint32_t key, std::unique_ptr<Record> record);
    template <typename Record, typename Work>
    int withRecord (Table<Record>& table, std::uint32_t key, Work&& work);
    template <typename Record>
    void setDirty (Table<Record>& table, Slot<Record>& slot, bool dirty);
    template <typename Record>
    void freeSlot (Table<Record>& table, std::uint32_t key);

    Table<AnalysisDatRecord> datTable;
    Table<AnalysisExtRecord> extTable;
    vqxfrm::PriorityInheritanceMutex ioLock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };

    static std::atomic<CMusicAnalyzeFile*> instance;
};

} // namespace analyzer_
