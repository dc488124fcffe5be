#pragma once

#include "MidiData.h"
#include "MidiMapRow.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace djplay
{

class BlinkManager;

// The mapping of one controller: the mapped elements built from its mapping
// files (the built-in one, then the user's own, which overrides it key by
// key), found by the key of an incoming message in constant time, and by
// deck and name for the outputs of a named control.
//
// Mapping files are named after the device name with ".midi.csv": UTF-8
// lines, a header "@file,1,DEVICE", comment lines starting "#", and rows of
// 15 comma-separated fields (Name, Function, Type, Input, InputDeck1..4,
// Output, OutputDeck1..4, Option, Comment) with hexadecimal keys and options
// "RO;Fast;Dual;Blink=;Value=;Min=;Max=;Priority=". Every line the reader
// skips or alters is reported as "FILE:LINE: reason".
//
// Threads: findElement on the controller's input thread, everything else on
// the message thread (or one thread of a tool). The tables are locked, and a
// lookup during a reload waits for the reloaded map, so it never meets a
// half-made change; an element taken by a lookup lives until its taker
// releases it.
class MidiMap
{
public:
    static constexpr int kKeySlots = 0xFFFF; // keys 0..FFFE; FFFF is no key

    struct LineError
    {
        juce::String text; // "FILE:LINE: reason"
        bool refused = false; // the line, or an element of it, was not taken
    };

    // target owns the elements (their jog chains, payloads and commands);
    // blinks (may be null) has the
    // blinks of removed output elements cancelled.
    MidiMap (const juce::String& deviceName, MidiElementOwner* target, BlinkManager* blinks = nullptr);
    ~MidiMap();

    const juce::String& getDeviceName() const noexcept { return deviceName; }

    // The folder of the built-in mapping files (default: the project's
    // resources/bundle folder); an empty file goes back to the default.
    static void setBuiltInFolder (const juce::File& folder);
    static juce::File getBuiltInFolder();
    static juce::File getMappingFile (const juce::String& deviceName);
    // In the documents folder (platform::DocumentsFolder).
    static juce::File getUserMappingFile (const juce::String& deviceName);

    // Empties the map and reads the built-in file, then the user's. True
    // when the user's file exists and read as version 1, or, without one,
    // when the built-in file exists. An input element read again for its
    // key and type keeps the last values of the one it replaces (so does a
    // background load's).
    bool reload();
    // reload's work off the message thread: the files are read into a map
    // of their own on a worker thread, and the finished tables replace this
    // map's at once on the message thread, which then calls `loaded` with
    // what reload would answer. Until then the map stays as it was; the
    // elements being read register as they are made. A later load or
    // reload, or the map's destruction, drops an earlier load: it waits for
    // the reading to end and empties the map read.
    // Message thread (the map's tables are read meanwhile as ever).
    void reloadInBackground (std::function<void (bool read)> loaded);
    // Reads one file into the map; true when the version in effect at its
    // end is 1. Line errors are appended to getLineErrors().
    bool readMappingFile (const juce::File& file, bool userLayer);
    const std::vector<LineError>& getLineErrors() const noexcept { return lineErrors; }
    void clearLineErrors() { lineErrors.clear(); }

    // The element of an incoming message, or null. Any thread.
    MidiData::Ptr findElement (const std::uint8_t* data, int size) const;
    // Every input element, in key order (both halves of a 14-bit pair).
    std::vector<MidiData::Ptr> getInputElements() const;
    // The output elements of a deck and name, in the map's order.
    void findElementsByName (int deck, const juce::String& name, std::vector<MidiData::Ptr>& out) const;

    // Store a row's element(s); false when refused (a taken key, key FFFF, a
    // deck above 4, a half type, no class for the type, a 14-bit pair whose
    // low half would fall past FFFE).
    bool addInput (const MidiMapRow& row);
    bool addOutput (const MidiMapRow& row);
    // Remove what holds a key, read-only elements excepted.
    bool removeInputKey (std::uint16_t key);
    bool removeOutputKey (std::uint16_t key);
    void removeDeckElements (int deck);
    // Every input and every output element but the system-exclusive ones.
    void removeMappedElements();
    // Every input element (the system-exclusive answers stay).
    void removeInputElements();

    // The editing interface; adds refuse rows whose texts hold ",", a line
    // break or "@file", which a mapping file cannot carry.
    std::vector<MidiMapRow> listInputRows() const;
    std::vector<MidiMapRow> getInputRow (std::uint16_t key) const;
    bool removeInputRow (const MidiMapRow& row);
    bool addInputRow (const MidiMapRow& row);
    std::vector<MidiMapRow> listOutputRows() const;
    std::vector<MidiMapRow> listOutputRowsByKey (std::uint16_t key) const;
    bool removeOutputRow (const MidiMapRow& row);
    bool addOutputRow (const MidiMapRow& row);

    // Writing the user's layer: each replaces its target atomically and
    // answers false, the old file intact, when it cannot.
    bool save() const;
    bool saveAs (const juce::File& file) const;
    bool resetUserMapping();
    bool importFile (const juce::File& source) const;
    bool writeMappingFile (const juce::File& file) const;
    // The text save writes.
    juce::String writeMappingText() const;

    // The type code of a file's type word for this device; -1 for a word
    // that is not known (read as Button).
    int typeForWord (const juce::String& word) const;
    static juce::String wordForType (int type);
    // A row's Option field as the writer writes it ("RO;Blink=250;").
    static juce::String optionText (const MidiMapRow& row);

private:
    enum class AddResult { added, taken, takenReadOnly, noKey, badDeck, badType, noClass, pairPastEnd };
    AddResult storeInput (const MidiMapRow& row);
    AddResult storeOutput (const MidiMapRow& row);
    void releaseElements (std::vector<MidiData::Ptr>& removed);
    // Under tableLock: fills or empties an input slot.
    void putInput (std::uint16_t key, MidiData::Ptr element);
    void takeInput (std::uint16_t key, std::vector<MidiData::Ptr>& removed);
    void takeAllInputs (std::vector<MidiData::Ptr>& removed);
    using OutputTable = std::multimap<juce::String, MidiData::Ptr>;
    // Under tableLock: erases an output element (moved to `removed`) and its
    // entry in the key index; the next element of its deck.
    OutputTable::iterator takeOutput (int deck, OutputTable::iterator it, std::vector<MidiData::Ptr>& removed);
    // Under reloadLock: this map's tables become those of `staged`, whose
    // elements then replace and release this map's old ones.
    void adoptTablesOf (MidiMap& staged);
    // Each input element now in the table takes the last values of the one
    // it replaced for its key (tableLock held).
    void takeValuesOfReplaced (const std::vector<MidiData::Ptr>& replaced);
    // Message thread: the background load, if any, is dropped and waited
    // for, and the map it read is emptied.
    void endBackgroundLoad();
    void releaseAllElements();
    void applyRow (const juce::StringArray& fields, bool userLayer, const juce::String& where);
    void report (const juce::String& where, const juce::String& reason, bool refused);
    static bool isWritableText (const MidiMapRow& row);

    const juce::String deviceName;
    MidiElementOwner* const target;
    BlinkManager* const blinks;

    // Held for a whole reload or reset: a lookup waits for the complete map
    // instead of finding it half read. Taken before tableLock.
    mutable std::mutex reloadLock;
    mutable std::mutex tableLock; // guards the two tables
    // Each filled slot holds one count of its element (putInput, takeInput):
    // a plain pointer table is zeroed at once, where 65,535 smart pointers
    // would each be built and destroyed.
    std::vector<MidiData*> inputElements;
    std::set<std::uint16_t> usedInputKeys; // the filled slots, so walks skip the empty ones
    std::array<OutputTable, 5> outputElements;
    // The output elements by key, so that a user's row replaces those of
    // its key without walking the whole map (a reload stays linear in the
    // rows). Iterators of a multimap stay valid while others are erased.
    std::unordered_map<std::uint16_t, std::vector<std::pair<int, OutputTable::iterator>>> outputsByKey;

    int currentVersion = 0;
    std::vector<LineError> lineErrors;

    // One background load: dropped is set on the message thread and read
    // there by the hand-over (relaxed: one thread).
    struct BackgroundLoad
    {
        std::atomic<bool> dropped { false };
        // Set by the loader before it hands the map over; read on the
        // message thread once the loader is joined.
        std::shared_ptr<MidiMap> staged;
    };
    std::shared_ptr<BackgroundLoad> backgroundLoad;
    std::thread loader;
};

} // namespace djplay
