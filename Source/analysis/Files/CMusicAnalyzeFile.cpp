/*
 * Keeps analysis files open as in-memory records in two fixed tables, one for .DAT and one for
 * .EXT, and reaches them by path key. Opening reserves a slot, builds or reads the record without
 * holding the table lock, then commits the slot or gives it back. Later operations go through
 * withRecord, which holds the slot's lock while the work runs. Edits change the record in memory
 * and the save methods write it out as a whole image; replaceColourOverview instead changes the
 * file first and then the open record. Closing drops whatever was not saved.
 */
#include "CMusicAnalyzeFile.h"

#include "AnalysisFileCodes.h"
#include "AnalyzePath.h"
#include "BigEndian.h"
#include "ColourOverviewFile.h"

#include "Source/Platform/Foundation/AtomicFileWriter.h"

#include <mutex>

namespace analyzer_
{
namespace
{
using Lock = std::lock_guard<vqxfrm::PriorityInheritanceMutex>;

// Guards construction of the store only; the tables have their own locks.
std::mutex creationLock;

// Builds a fresh list entry with no neighbours: both indexes are kNoCueIndex, and the fields that
// a cue record does not carry get fixed values. Overwriting an existing entry with the result
// therefore resets those fields too.
CueEntry entryFromCue (const AnalysisCueRecord& cue)
{
    CueEntry entry;
    entry.value12 = 0;
    entry.hotCueNumber = static_cast<std::uint16_t> (cue.hotCueNumber);
    entry.status = cue.status;
    entry.value20 = 1;
    entry.value22 = 0;
    entry.previousIndex = kNoCueIndex;
    entry.nextIndex = kNoCueIndex;
    entry.cueType = cue.cueType;
    entry.byte29 = 0;
    entry.timeBase = cue.timeBase;
    entry.inTime = cue.inTime;
    entry.outTime = cue.outTime;
    entry.further = cue.further;
    return entry;
}

// Converts a time in units of 1/base second to milliseconds, rounding up. For t = 100 and base =
// 75 this is (100000 + 74) / 75 = 1334. A base of 0 yields 0, which avoids the division by zero.
std::uint64_t inTimeMs (std::uint64_t t, std::uint64_t base)
{
    if (base == 0)
        return 0;
    if (base == 1000)
        return t;
    return (t * 1000 + base - 1) / base;
}

// Gives the last millisecond before the following unit starts, so an out time covers its whole
// final unit. For t = 99 and base = 75 it is (100000 + 74) / 75 - 1 = 1333, one less than the in
// time of unit 100.
std::uint64_t outTimeMs (std::uint64_t t, std::uint64_t base)
{
    if (base == 0)
        return 0;
    if (base == 1000)
        return t;
    return ((t + 1) * 1000 + base - 1) / base - 1;
}

// Range accepted for cues in a .DAT record; the .EXT methods do not apply it.
bool isHotCueNumber (int number)
{
    return number >= 1 && number <= 3;
}

// An empty or relative path gives kAnalysisShortIo without a write, the same code as a failed
// write. Both save methods call this while holding ioLock.
int writeImage (const juce::String& path, const std::vector<std::uint8_t>& image)
{
    const juce::File file (path);
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return kAnalysisShortIo;
    return platform::AtomicFileWriter::write (file, image.data(), image.size()) ? kAnalysisOk : kAnalysisShortIo;
}
} // namespace

// Reverse of entryFromCue for the shared fields. The neighbour indexes and the numbered values are
// dropped, so an entry converted to a cue and back does not keep them.
AnalysisCueRecord cueFromEntry (const CueEntry& entry)
{
    AnalysisCueRecord cue;
    cue.hotCueNumber = static_cast<std::int16_t> (entry.hotCueNumber);
    cue.cueType = entry.cueType;
    cue.status = entry.status;
    cue.timeBase = entry.timeBase;
    cue.inTime = entry.inTime;
    cue.outTime = entry.outTime;
    cue.further = entry.further;
    return cue;
}


bool cueMatchesExtEntry (const CUE_EXT_DATA& entry, const AnalysisCueRecord& cue)
{
    if (entry.hotCueNumber != static_cast<std::uint16_t> (cue.hotCueNumber) || entry.cueType != cue.cueType)
        return false;
    // Any type other than 1 is treated as a loop, and only then does the out time count.
    const bool isLoop = cue.cueType != 1;
    // With equal bases the raw units are compared, which is exact. Otherwise both sides go to
    // milliseconds, so an in time of 100 at base 75 matches 1334 at base 1000, and an out time of
    // 99 matches 1333.
    if (entry.timeBase == cue.timeBase)
        return entry.inTime == cue.inTime && (! isLoop || entry.outTime == cue.outTime);
    return inTimeMs (entry.inTime, entry.timeBase) == inTimeMs (cue.inTime, cue.timeBase)
        && (! isLoop || outTimeMs (entry.outTime, entry.timeBase) == outTimeMs (cue.outTime, cue.timeBase));
}

// Null until the first getInstance call and again after the store is destroyed.
std::atomic<CMusicAnalyzeFile*> CMusicAnalyzeFile::instance { nullptr };

CMusicAnalyzeFile* CMusicAnalyzeFile::getInstance()
{
    // Acquire: a thread that sees the pointer also sees the constructed store.
    if (auto* store = instance.load (std::memory_order_acquire))
        return store;
    // Threads that all saw null queue here, and the second check lets only the first one construct
    // the store. Relaxed order is enough for that check because the mutex already orders it after
    // the earlier store.
    const std::lock_guard<std::mutex> lock (creationLock);
    if (auto* store = instance.load (std::memory_order_relaxed))
        return store;
    auto* store = new CMusicAnalyzeFile();
    instance.store (store, std::memory_order_release);
    return store;
}

CMusicAnalyzeFile::~CMusicAnalyzeFile()
{
    // Both table locks are held while the records are released, so no slot lookup can run in
    // between; they are unlocked in reverse order.
    for (auto* table : { &datTable.lock, &extTable.lock })
        table->lock();
    for (auto& slot : datTable.slots)
        slot.record.reset();
    for (auto& slot : extTable.slots)
        slot.record.reset();
    extTable.lock.unlock();
    datTable.lock.unlock();

    // The pointer is cleared only if it still names this object. The exchange needs a modifiable
    // variable for the expected value, hence the local copy of this.
    auto* self = this;
    instance.compare_exchange_strong (self, nullptr);
}

// Claims a free slot for the key and returns its index, or a negative code, which is why callers
// test for index < 0. A successful reservation must be followed by commitSlot, even when building
// the record failed; otherwise the slot stays taken and the key keeps reporting
// kAnalysisAlreadyOpen.
template <typename Record>
int CMusicAnalyzeFile::reserveSlot (Table<Record>& table, std::uint32_t key)
{
    const Lock lock (table.lock);
    // A reserved slot of the same key counts as open: two opens of one file
    // racing each other must not both end up in the table.
    for (const auto& slot : table.slots)
        if (slot.state != slotFree && slot.key == key)
            return kAnalysisAlreadyOpen;
    // Reserved slots count towards the limit: with 18 open and 2 reserved, another open is refused
    // although only 18 records exist.
    if (table.openCount + table.reservedCount >= kSlotCount)
        return kAnalysisFailed;
    for (int i = 0; i < kSlotCount; ++i)
    {
        auto& slot = table.slots[static_cast<std::size_t> (i)];
        if (slot.state == slotFree)
        {
            slot.key = key;
            slot.state = slotReserved;
            slot.dirty = false;
            ++table.reservedCount;
            return i;
        }
    }
    return kAnalysisFailed;
}

// Ends a reservation. A record turns the slot open and hands ownership to the table; a null record
// frees the slot and returns kAnalysisFailed, so callers with a more precise error must return
// their own.
template <typename Record>
int CMusicAnalyzeFile::commitSlot (Table<Record>& table, int index, std::uint32_t key, std::unique_ptr<Record> record)
{
    const Lock lock (table.lock);
    auto& slot = table.slots[static_cast<std::size_t> (index)];
    // Only the reservation made for this key may be completed; anything else leaves the slot and
    // the counters alone.
    if (slot.key != key || slot.state != slotReserved)
        return kAnalysisFailed;
    --table.reservedCount;
    if (record == nullptr)
    {
        slot.state = slotFree;
        slot.key = 0;
        return kAnalysisFailed;
    }
    slot.record = std::move (record);
    slot.state = slotOpen;
    ++table.openCount;
    return kAnalysisOk;
}

// Finds the open slot of the key and runs work on it under the slot lock, returning what work
// returns, or kAnalysisNotOpen if work did not run. Work runs without the table lock, so other
// keys stay usable during slow file access.
template <typename Record, typename Work>
int CMusicAnalyzeFile::withRecord (Table<Record>& table, std::uint32_t key, Work&& work)
{
    Slot<Record>* found = nullptr;
    {
        // The table lock is released before the slot lock is awaited. Holding it while waiting
        // would deadlock with a thread that owns the slot and needs the table lock in setDirty.
        // The found pointer stays valid because the slots live in a fixed array.
        const Lock lock (table.lock);
        for (auto& slot : table.slots)
            if (slot.state == slotOpen && slot.key == key)
                found = &slot;
    }
    if (found == nullptr)
        return kAnalysisNotOpen;

    const Lock slotLock (found->lock);
    {
        // The record may have been closed while this thread waited.
        const Lock lock (table.lock);
        // The key is compared again as well as the state, since the slot may have been freed and
        // reused for another file in the meantime.
        if (found->state != slotOpen || found->key != key || found->record == nullptr)
            return kAnalysisNotOpen;
    }
    return work (*found);
}

// Called from inside withRecord, so the slot lock is already held and the table lock is taken
// second, as the lock order demands.
template <typename Record>
void CMusicAnalyzeFile::setDirty (Table<Record>& table, Slot<Record>& slot, bool dirty)
{
    const Lock lock (table.lock);
    slot.dirty = dirty;
}

// Going through withRecord makes a close wait until an operation running on the record in another
// thread has finished. An unknown key does nothing.
template <typename Record>
void CMusicAnalyzeFile::freeSlot (Table<Record>& table, std::uint32_t key)
{
    // Declared outside the lambda so that the record is destroyed after both locks are released,
    // not while other threads wait for the table.
    std::unique_ptr<Record> released;
    withRecord (table, key, [&] (Slot<Record>& slot) {
        const Lock lock (table.lock);
        released = std::move (slot.record);
        slot.state = slotFree;
        slot.key = 0;
        slot.dirty = false;
        --table.openCount;
        return kAnalysisOk;
    });
}

// .DAT ---------------------------------------------------------------------

int CMusicAnalyzeFile::create (const juce::String& datPath, std::uint32_t& key)
{
    // The slot is reserved before the record is built, so a path that is already open fails early
    // with no allocation.
    const auto newKey = analysisPathKey (datPath);
    const auto index = reserveSlot (datTable, newKey);
    if (index < 0)
        return index;

    std::unique_ptr<AnalysisDatRecord> record;
    try
    {
        record = std::make_unique<AnalysisDatRecord> (AnalysisDatRecord::makeNew (datPath));
    }
    catch (const std::bad_alloc&)
    {
    }
    // Must be noted before the move, because record is null afterwards either way. It separates
    // running out of memory from a failed commit.
    const bool built = record != nullptr;
    const auto result = commitSlot (datTable, index, newKey, std::move (record));
    if (result == kAnalysisOk)
        key = newKey;
    return built ? result : kAnalysisNoMemory;
}

// Reserves, reads, then commits. The caller's key is written only on full success, so after a
// failure it still holds its old value.
int CMusicAnalyzeFile::open (const juce::String& datPath, std::uint32_t& key, bool headerOnly)
{
    const auto newKey = analysisPathKey (datPath);
    const auto index = reserveSlot (datTable, newKey);
    if (index < 0)
        return index;

    std::unique_ptr<AnalysisDatRecord> record;
    int result = kAnalysisOk;
    try
    {
        // The read starts from a new default record. Its allocation happens before ioLock is
        // taken, and the lock is released at the end of the try block, before the commit.
        record = std::make_unique<AnalysisDatRecord> (AnalysisDatRecord::makeNew (datPath));
        const Lock io (ioLock);
        result = readDatFile (juce::File::isAbsolutePath (datPath) ? juce::File (datPath) : juce::File(), *record, headerOnly);
    }
    catch (const std::bad_alloc&)
    {
        result = kAnalysisNoMemory;
    }
    // Dropping a partly read record turns the commit below into a release of the reservation, so
    // the same path can be opened again.
    if (result != kAnalysisOk)
        record.reset();

    const auto committed = commitSlot (datTable, index, newKey, std::move (record));
    // The read error takes precedence over the kAnalysisFailed that committing a null record
    // returns.
    if (result != kAnalysisOk)
        return result;
    if (committed == kAnalysisOk)
        key = newKey;
    return committed;
}

void CMusicAnalyzeFile::close (std::uint32_t key)
{
    freeSlot (datTable, key);
}

// Writes whether or not the record is dirty, unlike saveExtFile, so a record fresh from create can
// be saved without an edit.
int CMusicAnalyzeFile::save (std::uint32_t key, bool headerOnly)
{
    return withRecord (datTable, key, [&] (Slot<AnalysisDatRecord>& slot) {
        std::vector<std::uint8_t> image;
        auto result = writeDatImage (*slot.record, headerOnly, image);
        if (result == kAnalysisOk)
        {
            // The image is complete before ioLock is taken, so the lock covers just the disk
            // write.
            const Lock io (ioLock);
            result = writeImage (slot.record->filePath, image);
        }
        if (result == kAnalysisOk)
            setDirty (datTable, slot, false);
        return result;
    });
}

int CMusicAnalyzeFile::getCuePoints (std::uint32_t key, int& count, std::array<AnalysisCueRecord, 3>& cues)
{
    // Reset before the lookup, so the caller sees 0 cues when the key is not open.
    count = 0;
    return withRecord (datTable, key, [&] (Slot<AnalysisDatRecord>& slot) {
        // Entries numbered 0 are skipped and the rest are packed to the front in list order. Array
        // elements from count onwards keep their old contents.
        for (const auto& entry : slot.record->hotCues)
            if (entry.hotCueNumber != 0 && count < 3)
                cues[static_cast<std::size_t> (count++)] = cueFromEntry (entry);
        return kAnalysisOk;
    });
}

int CMusicAnalyzeFile::setFilePath (std::uint32_t key, const juce::String& location)
{
    return withRecord (datTable, key, [&] (Slot<AnalysisDatRecord>& slot) {
        if (! slot.record->path.setLocation (location))
            return kAnalysisBadValue;
        setDirty (datTable, slot, true);
        return kAnalysisOk;
    });
}

int CMusicAnalyzeFile::setBeatGrid (std::uint32_t key, const db::sBeatInfo* entries, int count)
{
    // A null pointer is accepted with a count of 0, which empties the grid.
    if (count < 0 || (count > 0 && entries == nullptr))
        return kAnalysisBadValue;
    return withRecord (datTable, key, [&] (Slot<AnalysisDatRecord>& slot) {
        try
        {
            slot.record->beatGrid.entries.assign (entries, entries + count);
        }
        catch (const std::bad_alloc&)
        {
            return kAnalysisNoMemory;
        }
        slot.record->beatGrid.value18 = 0;
        return kAnalysisOk;
    });
}

int CMusicAnalyzeFile::getBeatGrid (std::uint32_t key, std::vector<db::sBeatInfo>& entries)
{
    return withRecord (datTable, key, [&] (Slot<AnalysisDatRecord>& slot) {
        // Copies the entries, so the caller's vector stays usable after the file is closed.
        entries = slot.record->beatGrid.entries;
        return kAnalysisOk;
    });
}

int CMusicAnalyzeFile::setCuePoint (std::uint32_t key, const AnalysisCueRecord& cue)
{
    return withRecord (datTable, key, [&] (Slot<AnalysisDatRecord>& slot) {
        auto& hotCues = slot.record->hotCues;
        if (static_cast<int> (hotCues.size()) >= AnalysisDatRecord::kMaxHotCues)
            return kAnalysisHotCuesFull;
        if (! isHotCueNumber (cue.hotCueNumber))
            return kAnalysisBadValue;

        const auto entry = entryFromCue (cue);
        // A cue whose number is already present is overwritten in place: setting cue 2 twice
        // leaves one entry at its old position.
        auto same = std::find_if (hotCues.begin(), hotCues.end(), [&] (const CueEntry& e) { return e.hotCueNumber == entry.hotCueNumber; });
        if (same != hotCues.end())
            *same = entry;
        else
            hotCues.push_back (entry);
        setDirty (datTable, slot, true);
        return kAnalysisOk;
    });
}

// Matches by hot-cue number alone and ignores the times and type in cue. A number that is out of
// range or absent returns kAnalysisBadValue, whereas removeExtHotCue accepts a missing entry.
int CMusicAnalyzeFile::removeCuePoint (std::uint32_t key, const AnalysisCueRecord& cue)
{
    return withRecord (datTable, key, [&] (Slot<AnalysisDatRecord>& slot) {
        auto& record = *slot.record;
        if (! isHotCueNumber (cue.hotCueNumber))
            return kAnalysisBadValue;
        auto found = std::find_if (record.hotCues.begin(), record.hotCues.end(),
                                   [&] (const CueEntry& e) { return e.hotCueNumber == static_cast<std::uint16_t> (cue.hotCueNumber); });
        if (found == record.hotCues.end())
            return kAnalysisBadValue;
        record.hotCues.erase (found);
        // The header changes only when the last hot cue goes while otherCues still has entries.
        if (record.hotCues.empty() && ! record.otherCues.empty())
            record.hotHeader.value16 = 0;
        setDirty (datTable, slot, true);
        return kAnalysisOk;
    });
}

// The reference is good only during the call. The reader must not keep it or close this key, since
// closing destroys the record.
int CMusicAnalyzeFile::readDatRecord (std::uint32_t key, const std::function<void (const AnalysisDatRecord&)>& reader)
{
    return withRecord (datTable, key, [&] (Slot<AnalysisDatRecord>& slot) {
        reader (*slot.record);
        return kAnalysisOk;
    });
}

// .EXT ---------------------------------------------------------------------

int CMusicAnalyzeFile::loadExtFile (const juce::String& extPath, std::uint32_t& key)
{
    const auto newKey = analysisPathKey (extPath);
    const auto index = reserveSlot (extTable, newKey);
    if (index < 0)
        return index;

    std::unique_ptr<AnalysisExtRecord> record;
    int result = kAnalysisOk;
    try
    {
        record = std::make_unique<AnalysisExtRecord> (AnalysisExtRecord::makeNew (extPath));
        const Lock io (ioLock);
        // A relative path fails here without any file access and releases the reservation below.
        result = juce::File::isAbsolutePath (extPath) ? readExtFile (juce::File (extPath), *record) : kAnalysisShortIo;
        // Set after the read so that the record names the path it was opened by, which saveExtFile
        // writes to and replaceColourOverview compares.
        record->filePath = extPath;
    }
    catch (const std::bad_alloc&)
    {
        result = kAnalysisNoMemory;
    }
    if (result != kAnalysisOk)
        record.reset();

    const auto committed = commitSlot (extTable, index, newKey, std::move (record));
    if (result != kAnalysisOk)
        return result;
    if (committed == kAnalysisOk)
        key = newKey;
    return committed;
}

void CMusicAnalyzeFile::releaseExtFile (std::uint32_t key)
{
    freeSlot (extTable, key);
}

int CMusicAnalyzeFile::saveExtFile (std::uint32_t key)
{
    return withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        {
            // The dirty flag is read under the table lock because setDirty changes it under that
            // lock.
            const Lock lock (extTable.lock);
            if (! slot.dirty)
                return kAnalysisNotOpen;
        }
        std::vector<std::uint8_t> image;
        auto result = writeExtImage (*slot.record, image);
        if (result == kAnalysisOk)
        {
            const Lock io (ioLock);
            result = writeImage (slot.record->filePath, image);
        }
        // Cleared only after a successful write, so a failed save can be repeated. The slot lock
        // is held from building the image to this point, so no edit by another thread can slip in
        // and lose its flag.
        if (result == kAnalysisOk)
            setDirty (extTable, slot, false);
        return result;
    });
}

// Fills info from the first extended entry that cueMatchesExtEntry accepts. Without a list or a
// match it returns kAnalysisNoMatch and leaves info as it was.
int CMusicAnalyzeFile::getHotCueExtInfo (std::uint32_t key, const AnalysisCueRecord& cue, cue_ext_data_t& info)
{
    return withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        const auto& list = slot.record->hotCues2;
        if (! list)
            return kAnalysisNoMatch;
        for (const auto& entry : list->entries)
        {
            if (! cueMatchesExtEntry (entry, cue))
                continue;
            // Stored numbers 1 to 8 become indexes 0 to 7, and anything else becomes 255: 5 gives
            // 4, while 0 and 9 both give 255.
            info.colourIndex = entry.colourNumber >= 1 && entry.colourNumber <= 8 ? static_cast<std::uint8_t> (entry.colourNumber - 1) : 255;
            info.byte29 = entry.byte29;
            // The two values count only as a pair; if either is 0, both are reported as 0.
            const bool bothSet = entry.values30[3] != 0 && entry.values30[4] != 0;
            info.value36 = bothSet ? entry.values30[3] : 0;
            info.value38 = bothSet ? entry.values30[4] : 0;
            info.value30 = entry.values30[0];
            info.value32 = entry.values30[1];
            info.colourBytes = entry.colourBytes;
            info.colourValues64 = entry.colourValues64;
            info.colourValue32 = entry.colourValues32[0];
            // The units are copied to append the terminating zero that the pointer-based String
            // constructor needs. With an empty comment, info.comment is not touched, so the caller
            // should pass a fresh info.
            if (! entry.comment.empty())
            {
                std::vector<juce::CharPointer_UTF16::CharType> units (entry.comment.begin(), entry.comment.end());
                units.push_back (0);
                info.comment = juce::String (juce::CharPointer_UTF16 (units.data()));
            }
            return kAnalysisOk;
        }
        return kAnalysisNoMatch;
    });
}

int CMusicAnalyzeFile::getSongStructInfo (std::uint32_t key, db::SongStructInfo& info)
{
    // The result is dropped on purpose of the contract: info stays unchanged when the key is not
    // open or there is no song structure, so callers must initialise it to tell that case apart.
    withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        const auto& song = slot.record->songStructure;
        if (! song)
            return kAnalysisOk;
        info.genre = song->genre;
        info.phraseCount = static_cast<std::uint16_t> (song->phrases.size());
        info.intonation = song->intonation != 0;
        info.majorScale = song->majorScale != 0;
        info.songEndPosition = song->songEndPosition;
        info.phrases.clear();
        // Each phrase is unpacked by position from words[1] to words[11]; words[0] is not passed
        // on.
        for (const auto& words : song->phrases)
        {
            db::PhraseInfo phrase;
            phrase.startPosition = words[1];
            phrase.kind = words[2];
            phrase.flagsA = { words[3], words[4] };
            phrase.values = { words[5], words[6], words[7], words[8] };
            phrase.flagsB = { words[9], words[10] };
            phrase.lastValue = words[11];
            info.phrases.push_back (phrase);
        }
        return kAnalysisOk;
    });
    return kAnalysisOk;
}

int CMusicAnalyzeFile::setExtPath (std::uint32_t key, const juce::String& location)
{
    return withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        if (! slot.record->path.setLocation (location))
            return kAnalysisBadValue;
        setDirty (extTable, slot, true);
        return kAnalysisOk;
    });
}

int CMusicAnalyzeFile::setExtHotCue (std::uint32_t key, const AnalysisCueRecord& cue)
{
    return withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        try
        {
            auto& list = slot.record->hotCues;
            // A record without a hot-cue list gets one on the first cue set, with the list type
            // filled in before any entry is added.
            if (! list)
            {
                list.emplace();
                list->header.listType = 1;
            }
            const auto entry = entryFromCue (cue);
            auto same = std::find_if (list->entries.begin(), list->entries.end(),
                                      [&] (const CueEntry& e) { return e.hotCueNumber == entry.hotCueNumber; });
            // Replacing comes before the size check, so an existing number can still be updated
            // when the list holds 65535 entries; only a new one is refused.
            if (same != list->entries.end())
                *same = entry;
            else if (list->entries.size() < 0xFFFF)
                list->entries.push_back (entry);
            else
                return kAnalysisBadValue;
        }
        catch (const std::bad_alloc&)
        {
            return kAnalysisNoMemory;
        }
        setDirty (extTable, slot, true);
        return kAnalysisOk;
    });
}

int CMusicAnalyzeFile::removeUnmatchedCueExtData (std::uint32_t datKey, std::uint32_t extKey)
{
    if (datKey == 0 || extKey == 0)
        return kAnalysisOk;

    // Cues from both records are collected by kind, because an extended entry is kept if either
    // file still has a matching cue.
    std::vector<AnalysisCueRecord> hot, memory;
    try
    {
        // Copied first, so that the two records' slot locks are never held
        // together.
        const auto read = withRecord (datTable, datKey, [&] (Slot<AnalysisDatRecord>& slot) {
            for (const auto& entry : slot.record->hotCues)
                if (entry.hotCueNumber != 0 && hot.size() < AnalysisDatRecord::kMaxHotCues)
                    hot.push_back (cueFromEntry (entry));
            for (const auto& entry : slot.record->memoryCues)
                memory.push_back (cueFromEntry (entry));
            return kAnalysisOk;
        });
        // If the .DAT record cannot be read, stop before the .EXT record is touched. Pruning
        // against an incomplete cue list would delete entries that are still in use.
        if (read != kAnalysisOk)
            return read;
    }
    catch (const std::bad_alloc&)
    {
        return kAnalysisNoMemory;
    }

    return withRecord (extTable, extKey, [&] (Slot<AnalysisExtRecord>& slot) {
        auto& record = *slot.record;
        try
        {
            // The .EXT record's own cues join the lists before pruning starts.
            if (record.hotCues)
                for (const auto& entry : record.hotCues->entries)
                    hot.push_back (cueFromEntry (entry));
            if (record.memoryCues)
                for (const auto& entry : record.memoryCues->entries)
                    memory.push_back (cueFromEntry (entry));
        }
        catch (const std::bad_alloc&)
        {
            return kAnalysisNoMemory;
        }

        bool removed = false;
        const auto prune = [&removed] (std::optional<ExtCue2List>& list, const std::vector<AnalysisCueRecord>& cues) {
            if (! list)
                return;
            auto& entries = list->entries;
            // Walking backwards keeps the remaining indexes valid: erasing entry 1 of 3 moves
            // entry 2, which was already checked, and leaves entry 0 in place. With no cues at
            // all, none_of is true and the whole list is emptied.
            for (auto i = entries.size(); i-- > 0;)
            {
                const auto& entry = entries[i];
                if (std::none_of (cues.begin(), cues.end(),
                                  [&] (const AnalysisCueRecord& cue) { return cueMatchesExtEntry (entry, cue); }))
                {
                    entries.erase (entries.begin() + static_cast<std::ptrdiff_t> (i));
                    removed = true;
                }
            }
        };
        prune (record.hotCues2, hot);
        prune (record.memoryCues2, memory);
        // An unchanged record stays as it was, so a following saveExtFile does not rewrite the
        // file for nothing.
        if (removed)
            setDirty (extTable, slot, true);
        return kAnalysisOk;
    });
}

// Removes the first entry with this number. A missing list or entry still returns kAnalysisOk, and
// the record is then not marked dirty.
int CMusicAnalyzeFile::removeExtHotCue (std::uint32_t key, int hotCueNumber)
{
    return withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        auto& list = slot.record->hotCues;
        if (! list)
            return kAnalysisOk;
        auto found = std::find_if (list->entries.begin(), list->entries.end(),
                                   [&] (const CueEntry& e) { return static_cast<int> (e.hotCueNumber) == hotCueNumber; });
        if (found != list->entries.end())
        {
            list->entries.erase (found);
            setDirty (extTable, slot, true);
        }
        return kAnalysisOk;
    });
}

// Unlike removeExtHotCue this needs a full match of number, type and times, so pass the cue as it
// was before any move; with changed times the entry is not found and stays.
int CMusicAnalyzeFile::removeHotCueExtInfo (std::uint32_t key, const AnalysisCueRecord& cue)
{
    return withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        auto& list = slot.record->hotCues2;
        if (! list)
            return kAnalysisOk;
        auto found = std::find_if (list->entries.begin(), list->entries.end(),
                                   [&] (const CUE_EXT_DATA& e) { return cueMatchesExtEntry (e, cue); });
        if (found != list->entries.end())
        {
            list->entries.erase (found);
            setDirty (extTable, slot, true);
        }
        return kAnalysisOk;
    });
}

int CMusicAnalyzeFile::readExtRecord (std::uint32_t key, const std::function<void (const AnalysisExtRecord&)>& reader)
{
    return withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        reader (*slot.record);
        return kAnalysisOk;
    });
}

// If the editor changes the record but returns false, the change stays in memory without a dirty
// mark, and saveExtFile will not write it unless something else marks the record.
int CMusicAnalyzeFile::editExtRecord (std::uint32_t key, const std::function<bool (AnalysisExtRecord&)>& editor)
{
    return withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        if (editor (*slot.record))
            setDirty (extTable, slot, true);
        return kAnalysisOk;
    });
}

int CMusicAnalyzeFile::replaceColourOverview (const juce::String& extPath, const db::sWholeWaveInfo* columns)
{
    if (! juce::File::isAbsolutePath (extPath))
        return kAnalysisFailed;
    const juce::File file (extPath);

    // Rewrites the file under ioLock and, when given a record, updates it to match. A null record
    // means that only the file changes. The dirty flag is left alone: the file already has the new
    // overview, and other unsaved edits stay pending.
    auto replaceFile = [&] (AnalysisExtRecord* record) {
        ColourOverviewSection written;
        const Lock io (ioLock);
        const auto result = replaceColourOverviewInFile (file, columns, written);
        if (result != kAnalysisOk || record == nullptr)
            return result;

        // Keep the open record in step with the file: the new overview is
        // the first "QWV4"; a 600-column one stays, as a carried section.
        try
        {
            // An old overview with 600 columns is turned back into section bytes before it is
            // replaced. The fields written ahead of the entries take 24 bytes, which puts value20
            // at byte 20 and value22 at byte 22, and the total length covers header and entries.
            if (record->qwv4 && record->qwv4->entryCount == 600)
            {
                std::vector<std::uint8_t> old;
                bigendian::Writer out (old);
                out.u32 (bigendian::tag ("QWV4"));
                out.u32 (ColourOverviewSection::kHeaderLength);
                out.u32 (static_cast<std::uint32_t> (ColourOverviewSection::kHeaderLength + record->qwv4->entries.size()));
                out.u16 (0);
                out.u16 (record->qwv4->entrySize);
                out.u32 (record->qwv4->entryCount);
                out.u16 (record->qwv4->value20);
                out.u16 (record->qwv4->value22);
                out.raw (record->qwv4->entries.data(), record->qwv4->entries.size());
                // Put in front of the other kept sections, so it precedes any that were already
                // carried.
                record->keptSections.insert (record->keptSections.begin(), old.begin(), old.end());
            }
            record->qwv4 = std::move (written);
        }
        catch (const std::bad_alloc&)
        {
            return kAnalysisNoMemory;
        }
        return kAnalysisOk;
    };

    const auto key = analysisPathKey (extPath);
    int result = kAnalysisNotOpen;
    // Holding the slot lock across the file change keeps a save of the same record from running in
    // between, and it follows the lock order of slot first, then I/O.
    const auto found = withRecord (extTable, key, [&] (Slot<AnalysisExtRecord>& slot) {
        // Different paths can share a key: "/x/Aa" and "/x/BB" hash alike, since 65 * 31 + 97 and
        // 66 * 31 + 66 are both 2112. Comparing the full path keeps the overview out of another
        // file's record.
        result = replaceFile (slot.record->filePath == extPath ? slot.record.get() : nullptr);
        return kAnalysisOk;
    });
    // The lambda itself returns kAnalysisOk, so kAnalysisNotOpen can only mean that it did not run
    // and the file still has to be changed.
    if (found == kAnalysisNotOpen)
        result = replaceFile (nullptr);
    // The detailed codes are folded into one failure value here.
    return result == kAnalysisOk ? kAnalysisOk : kAnalysisFailed;
}

} // namespace analyzer_
