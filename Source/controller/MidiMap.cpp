/*
 * Holds one controller's elements in two tables, inputs by key and outputs by deck and name, and
 * fills them from a built-in and a user mapping file. A decoding thread gets its element from
 * findElement, while the row methods list and edit the same tables. Elements being removed are
 * moved into a local list under tableLock and released through releaseElements once that lock is
 * gone. A reload either refills the tables in place or fills a second map on a loader thread and
 * swaps its tables in. Where both locks are needed, reloadLock is taken before tableLock.
 */
#include "MidiMap.h"

#include "BlinkManager.h"

#include <juce_events/juce_events.h>

#include "Source/Platform/Foundation/AtomicFileWriter.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"

namespace djplay
{

namespace
{
std::mutex folderLock;
juce::File builtInFolder;

juce::File defaultBuiltInFolder()
{
    return juce::File (DJ_DEFAULT_RESOURCES_FOLDER);
}
} // namespace

MidiMap::MidiMap (const juce::String& name, MidiElementOwner* eventTarget, BlinkManager* blinkManager)
    : deviceName (name), target (eventTarget), blinks (blinkManager), inputElements ((size_t) kKeySlots)
{
}

// The loader thread and its queued callback use this object, so the load is ended before the
// elements and members go.
MidiMap::~MidiMap()
{
    endBackgroundLoad();
    releaseAllElements();
}

void MidiMap::releaseAllElements()
{
    std::vector<MidiData::Ptr> removed;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        takeAllInputs (removed);
        for (auto& deck : outputElements)
        {
            for (auto& entry : deck)
                removed.push_back (std::move (entry.second));
            deck.clear();
        }
        outputsByKey.clear();
    }
    releaseElements (removed);
}

void MidiMap::setBuiltInFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> held (folderLock);
    builtInFolder = folder;
}

juce::File MidiMap::getBuiltInFolder()
{
    const std::lock_guard<std::mutex> held (folderLock);
    return builtInFolder == juce::File() ? defaultBuiltInFolder() : builtInFolder;
}

juce::File MidiMap::getMappingFile (const juce::String& name)
{
    return getBuiltInFolder().getChildFile (name + ".midi.csv");
}

juce::File MidiMap::getUserMappingFile (const juce::String& name)
{
    return juce::File (platform::DocumentsFolder::get()).getChildFile (name + ".midi.csv");
}

// The slot is a plain pointer, so the table's share in the element is counted by hand here and
// given back in takeInput. The caller holds tableLock and has found the slot empty: a pointer
// overwritten here would keep its count for good.
void MidiMap::putInput (std::uint16_t key, MidiData::Ptr element)
{
    element->incReferenceCount();
    inputElements[key] = element.get();
    usedInputKeys.insert (key);
}

void MidiMap::takeInput (std::uint16_t key, std::vector<MidiData::Ptr>& removed)
{
    if (auto* element = std::exchange (inputElements[key], nullptr))
    {
        // The list's count keeps it alive past the table's.
        removed.push_back (element);
        // The list's reference was added first, so the count cannot reach zero here and nothing is
        // destroyed under tableLock.
        element->decReferenceCountWithoutDeleting();
    }
    usedInputKeys.erase (key);
}

void MidiMap::takeAllInputs (std::vector<MidiData::Ptr>& removed)
{
    // Walks a copy of the set, because takeInput erases from usedInputKeys and would invalidate
    // the iterator of a loop over the set itself.
    for (const auto key : std::set<std::uint16_t> (usedInputKeys))
        takeInput (key, removed);
}

// The by-key entry goes first: it is found through the element's row and the iterator, and neither
// can be used once the table entry is erased. Returns the entry after the erased one, so a loop
// over the deck can go on from there.
MidiMap::OutputTable::iterator MidiMap::takeOutput (int deck, OutputTable::iterator it, std::vector<MidiData::Ptr>& removed)
{
    if (const auto found = outputsByKey.find (it->second->getRow().key); found != outputsByKey.end())
    {
        auto& entries = found->second;
        // The deck is compared before the iterators, since iterators of two decks' tables may not
        // be compared with each other.
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&] (const auto& entry) { return entry.first == deck && entry.second == it; }),
                       entries.end());
        if (entries.empty())
            outputsByKey.erase (found);
    }
    removed.push_back (std::move (it->second));
    return outputElements[(size_t) deck].erase (it);
}

void MidiMap::releaseElements (std::vector<MidiData::Ptr>& removed)
{
    // A blink entry holds its output element by plain pointer: the element
    // leaves its connector first (so no command sets a blink again), then
    // its blink goes. Input elements take no commands, and keep their
    // connector while a decoding thread may still hold them.
    for (auto& element : removed)
    {
        if (! element->isOutputElement())
            continue;
        element->unregister();
        if (blinks != nullptr)
            blinks->removeBlink (element.get());
    }
    removed.clear();
}

MidiMap::AddResult MidiMap::storeInput (const MidiMapRow& given)
{
    if (given.deck < 0 || given.deck > 4)
        return AddResult::badDeck;
    if (MidiType::isHalf (given.type) || given.type == MidiType::sysEx)
        return AddResult::badType;
    if (given.key == kNoMidiKey)
        return AddResult::noKey;

    const auto takenResult = [] (const MidiData* a, const MidiData* b) {
        return (a != nullptr && a->getRow().readOnly) || (b != nullptr && b->getRow().readOnly)
                   ? AddResult::takenReadOnly
                   : AddResult::taken;
    };

    if (MidiType::isPair (given.type))
    {
        // The low half lies 32 above; a pair whose low half would pass the
        // last slot is refused.
        if (given.key > kKeySlots - 1 - 32)
            return AddResult::pairPastEnd;
        // A pair at key 0xB007 (controller 7) gets its low half at 0xB027 (controller 39), the
        // spacing MIDI gives the fine half of a 14-bit controller.
        const auto lowKey = (std::uint16_t) (given.key + 32);
        auto high = given;
        high.type = MidiType::variableMsb;
        auto low = given;
        low.key = lowKey;
        low.pairKey = given.pairKey == kNoMidiKey ? kNoMidiKey : (std::uint16_t) ((given.pairKey + 32) & 0xFFFF);
        // The mask drops the channel digit: 0xB304 & 0xF0FF is 0xB004, so controller 4 of this
        // type gets trimVariableLsb on whichever channel it is, and other controllers get
        // variableLsb.
        low.type = given.type == MidiType::knobSliderHiResTrim && (given.key & 0xF0FF) == 0xB004
                       ? MidiType::trimVariableLsb
                       : MidiType::variableLsb;
        auto highElement = MidiData::create (high, target);
        auto lowElement = MidiData::create (low, target);
        lowElement->setPartner (highElement.get());

        // Both slots are checked before either is filled, so a pair goes in whole or not at all.
        // The lock is declared after the elements and so is let go before a refused pair is
        // destroyed.
        const std::lock_guard<std::mutex> held (tableLock);
        auto& highSlot = inputElements[given.key];
        auto& lowSlot = inputElements[lowKey];
        if (highSlot != nullptr || lowSlot != nullptr)
            return takenResult (highSlot, lowSlot);
        putInput (given.key, highElement);
        putInput (lowKey, lowElement);
        return AddResult::added;
    }

    auto element = MidiData::create (given, target);
    if (element == nullptr)
        return AddResult::noClass;
    const std::lock_guard<std::mutex> held (tableLock);
    auto& slot = inputElements[given.key];
    if (slot != nullptr)
        return takenResult (slot, nullptr);
    putInput (given.key, element);
    return AddResult::added;
}

// Unlike an input, an output is not refused because its key or name is in use: several elements
// may answer one name, and outputsByKey lists the places of those that share a key.
MidiMap::AddResult MidiMap::storeOutput (const MidiMapRow& row)
{
    if (row.deck < 0 || row.deck > 4)
        return AddResult::badDeck;
    if (MidiType::isHalf (row.type))
        return AddResult::badType;
    if (row.key == kNoMidiKey)
        return AddResult::noKey;
    auto element = MidiData::create (row, target, true);
    if (element == nullptr)
        return AddResult::noClass;
    const std::lock_guard<std::mutex> held (tableLock);
    const auto stored = outputElements[(size_t) row.deck].emplace (row.name, element);
    outputsByKey[row.key].emplace_back (row.deck, stored);
    return AddResult::added;
}

bool MidiMap::addInput (const MidiMapRow& row)
{
    return storeInput (row) == AddResult::added;
}

bool MidiMap::addOutput (const MidiMapRow& row)
{
    return storeOutput (row) == AddResult::added;
}

MidiData::Ptr MidiMap::findElement (const std::uint8_t* data, int size) const
{
    // System-exclusive elements are not made from mapping files; shorter
    // messages (program change, channel pressure) have no key.
    if (size < 3 || data[0] == 0xF0)
        return nullptr;
    // Status byte and first data byte make the key: 0x90 0x24 0x7F gives 0x9024, and the third
    // byte is left to the element's decode.
    const int key = (data[0] << 8) | data[1];
    if (key >= kKeySlots)
        return nullptr;
    // Waiting on reloadLock keeps a message from meeting a half-filled table during a reload. The
    // counted reference is made under the locks, so the element outlives a removal that follows.
    const std::lock_guard<std::mutex> whole (reloadLock);
    const std::lock_guard<std::mutex> held (tableLock);
    return MidiData::Ptr (inputElements[(size_t) key]);
}

void MidiMap::findElementsByName (int deck, const juce::String& name, std::vector<MidiData::Ptr>& out) const
{
    if (deck < 0 || deck > 4)
        return;
    const std::lock_guard<std::mutex> held (tableLock);
    const auto range = outputElements[(size_t) deck].equal_range (name);
    for (auto it = range.first; it != range.second; ++it)
        out.push_back (it->second);
}

// Takes a 14-bit pair out whole, whichever half's key is given, as the high half knows the low one
// by plain pointer only. The partner is asked for before the slot is emptied. A read-only row
// stays and gives false.
bool MidiMap::removeInputKey (std::uint16_t key)
{
    if (key == kNoMidiKey)
        return false;
    std::vector<MidiData::Ptr> removed;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        auto& slot = inputElements[key];
        if (slot == nullptr || slot->getRow().readOnly)
            return false;
        if (MidiType::isHalf (slot->getType()))
            if (auto* other = slot->getPartner())
                takeInput (other->getKey(), removed);
        takeInput (key, removed);
    }
    releaseElements (removed);
    return true;
}

bool MidiMap::removeOutputKey (std::uint16_t key)
{
    std::vector<MidiData::Ptr> removed;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        const auto found = outputsByKey.find (key);
        if (found != outputsByKey.end())
        {
            // The entries to take are copied first, because takeOutput erases from found->second,
            // and drops that whole list with its last entry, which would break a loop over it.
            std::vector<std::pair<int, OutputTable::iterator>> taken;
            for (const auto& [deck, it] : found->second)
                if (const auto& row = it->second->getRow(); row.type != MidiType::sysEx && ! row.readOnly)
                    taken.emplace_back (deck, it);
            for (const auto& [deck, it] : taken)
                takeOutput (deck, it, removed);
        }
    }
    const bool any = ! removed.empty();
    releaseElements (removed);
    return any;
}

// Takes a deck's outputs, read-only ones too, but leaves the system-exclusive elements, which
// therefore outlast reload().
void MidiMap::removeDeckElements (int deck)
{
    if (deck < 0 || deck > 4)
        return;
    std::vector<MidiData::Ptr> removed;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        auto& elements = outputElements[(size_t) deck];
        for (auto it = elements.begin(); it != elements.end();)
        {
            if (it->second->getType() != MidiType::sysEx)
                it = takeOutput (deck, it, removed);
            else
                ++it;
        }
    }
    releaseElements (removed);
}

std::vector<MidiData::Ptr> MidiMap::getInputElements() const
{
    std::vector<MidiData::Ptr> elements;
    const std::lock_guard<std::mutex> held (tableLock);
    for (const auto key : usedInputKeys)
        elements.emplace_back (inputElements[key]);
    return elements;
}

// A 14-bit pair shows as one row, the high half's, with type variableMsb and the key the pair was
// given; its low half is skipped.
std::vector<MidiMapRow> MidiMap::listInputRows() const
{
    std::vector<MidiMapRow> rows;
    const std::lock_guard<std::mutex> held (tableLock);
    for (const auto key : usedInputKeys)
        if (const auto* element = inputElements[key]; element->getType() != MidiType::variableLsb
            && element->getType() != MidiType::trimVariableLsb && element->getType() != MidiType::sysEx)
            rows.push_back (element->getRow());
    return rows;
}

std::vector<MidiMapRow> MidiMap::getInputRow (std::uint16_t key) const
{
    if (key == kNoMidiKey)
        return {};
    const std::lock_guard<std::mutex> held (tableLock);
    const auto& element = inputElements[key];
    if (element == nullptr || element->getKey() != key || element->getType() == MidiType::variableLsb
        || element->getType() == MidiType::trimVariableLsb || element->getType() == MidiType::sysEx)
        return {};
    return { element->getRow() };
}

// The row must agree in deck, name and key, so an outdated row does not remove an element that has
// since taken its key.
bool MidiMap::removeInputRow (const MidiMapRow& row)
{
    if (row.key == kNoMidiKey)
        return false;
    std::vector<MidiData::Ptr> removed;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        auto& slot = inputElements[row.key];
        if (slot == nullptr || slot->getDeck() != row.deck || slot->getName() != row.name || slot->getKey() != row.key)
            return false;
        if (MidiType::isHalf (slot->getType()))
            if (auto* other = slot->getPartner())
                takeInput (other->getKey(), removed);
        takeInput (row.key, removed);
    }
    releaseElements (removed);
    return true;
}

bool MidiMap::isWritableText (const MidiMapRow& row)
{
    // What one line of a mapping file can carry and read back the same.
    for (const auto* text : { &row.name, &row.function, &row.comment })
        if (text->containsAnyOf (",\r\n") || text->containsIgnoreCase ("@file"))
            return false;
    return row.name.isNotEmpty() && ! row.name.startsWithChar ('#') && ! (row.deck == 0 && row.key == 0);
}

bool MidiMap::addInputRow (const MidiMapRow& given)
{
    if (! isWritableText (given))
        return false;
    auto row = given;
    row.userLayer = true;
    return storeInput (row) == AddResult::added;
}

std::vector<MidiMapRow> MidiMap::listOutputRows() const
{
    std::vector<MidiMapRow> rows;
    const std::lock_guard<std::mutex> held (tableLock);
    for (const auto& deck : outputElements)
        for (const auto& entry : deck)
            if (entry.second->getType() != MidiType::sysEx)
                rows.push_back (entry.second->getRow());
    return rows;
}

std::vector<MidiMapRow> MidiMap::listOutputRowsByKey (std::uint16_t key) const
{
    auto rows = listOutputRows();
    rows.erase (std::remove_if (rows.begin(), rows.end(), [key] (const MidiMapRow& row) { return row.key != key; }),
                rows.end());
    return rows;
}

bool MidiMap::removeOutputRow (const MidiMapRow& row)
{
    if (row.deck < 0 || row.deck > 4)
        return false;
    std::vector<MidiData::Ptr> removed;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        auto& elements = outputElements[(size_t) row.deck];
        const auto range = elements.equal_range (row.name);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->getType() != MidiType::sysEx && it->second->getKey() == row.key)
            {
                takeOutput (row.deck, it, removed);
                // takeOutput has erased the entry the loop stands on, so the loop must end here;
                // of equal rows only the first goes.
                break;
            }
    }
    const bool any = ! removed.empty();
    releaseElements (removed);
    return any;
}

// A name may have several keys on a deck, but a row with the same deck, name and key is refused.
// The check has its own block because storeOutput locks tableLock itself, and the mutex is not
// recursive.
bool MidiMap::addOutputRow (const MidiMapRow& given)
{
    if (given.deck < 0 || given.deck > 4 || ! isWritableText (given))
        return false;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        const auto range = outputElements[(size_t) given.deck].equal_range (given.name);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second->getType() != MidiType::sysEx && it->second->getKey() == given.key)
                return false;
    }
    auto row = given;
    row.userLayer = true;
    return storeOutput (row) == AddResult::added;
}

void MidiMap::removeInputElements()
{
    std::vector<MidiData::Ptr> removed;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        takeAllInputs (removed);
    }
    releaseElements (removed);
}

void MidiMap::removeMappedElements()
{
    removeInputElements();
    for (int deck = 0; deck <= 4; ++deck)
        removeDeckElements (deck);
}

// Waits for the loader thread to finish reading and drops its result. A callback already queued
// still runs later, but it reads the flag from the shared state it holds and returns before it
// touches the map. With no load under way, this only joins a finished thread, if there is one.
void MidiMap::endBackgroundLoad()
{
    if (backgroundLoad != nullptr)
        backgroundLoad->dropped.store (true, std::memory_order_relaxed);
    if (loader.joinable())
        loader.join();
    // The map it read waits for the message thread in vain: its elements
    // leave the registry now, while the owner they send through is there.
    if (backgroundLoad != nullptr && backgroundLoad->staged != nullptr)
        backgroundLoad->staged->releaseAllElements();
    backgroundLoad = nullptr;
}

// The files are read into a second map, so the decoding thread waits for the swap alone and not
// for the files. The earlier load must be ended first, also because assigning to a joinable
// std::thread terminates the program. A dropped load does not call the handler.
void MidiMap::reloadInBackground (std::function<void (bool read)> loaded)
{
    endBackgroundLoad();
    auto load = std::make_shared<BackgroundLoad>();
    backgroundLoad = load;
    loader = std::thread ([this, load, loaded = std::move (loaded)] {
        auto staged = std::make_shared<MidiMap> (deviceName, target, blinks);
        const bool read = staged->reload();
        load->staged = staged;
        juce::MessageManager::callAsync ([this, load, staged, read, loaded] {
            if (load->dropped.load (std::memory_order_relaxed))
                return;
            // Cleared before the handler runs, and the handler runs after reloadLock is let go, so
            // it may itself start a reload.
            backgroundLoad = nullptr;
            {
                const std::lock_guard<std::mutex> whole (reloadLock);
                adoptTablesOf (*staged);
            }
            if (loaded)
                loaded (read);
        });
    });
}

// The caller holds reloadLock. After the swaps the staged map holds the old elements, which are
// taken from it and released here. Both output tables must be swapped together, as the by-key one
// holds iterators into the other.
void MidiMap::adoptTablesOf (MidiMap& staged)
{
    std::vector<MidiData::Ptr> removed;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        const std::lock_guard<std::mutex> stagedHeld (staged.tableLock);
        std::swap (inputElements, staged.inputElements);
        std::swap (usedInputKeys, staged.usedInputKeys);
        std::swap (outputElements, staged.outputElements);
        std::swap (outputsByKey, staged.outputsByKey);
        // Only the old inputs may pass on values: an output can have the same key as an input, and
        // would hand its value to the wrong element if it were already listed.
        staged.takeAllInputs (removed);
        takeValuesOfReplaced (removed); // the old input elements, all that it holds yet
        for (auto& deck : staged.outputElements)
        {
            for (auto& entry : deck)
                removed.push_back (std::move (entry.second));
            deck.clear();
        }
        staged.outputsByKey.clear();
    }
    std::swap (lineErrors, staged.lineErrors);
    currentVersion = staged.currentVersion;
    releaseElements (removed);
}

void MidiMap::takeValuesOfReplaced (const std::vector<MidiData::Ptr>& replaced)
{
    for (const auto& old : replaced)
        if (auto* fresh = inputElements[old->getKey()])
            fresh->takeValuesOf (*old);
}

// The built-in file is read before the user's. The result is that of reading the user file when
// there is one, otherwise whether a built-in file exists; with neither, the map ends without
// mapped inputs and gives false.
bool MidiMap::reload()
{
    endBackgroundLoad();
    const std::lock_guard<std::mutex> whole (reloadLock);
    lineErrors.clear();
    // The old elements are kept until the new ones have their values: a
    // reload can fall between the two halves of a 14-bit move, whose low
    // half must still meet the high half that came before it.
    const auto replaced = getInputElements();
    removeMappedElements();

    const auto builtIn = getMappingFile (deviceName);
    const bool hasBuiltIn = builtIn.existsAsFile();
    if (hasBuiltIn)
        readMappingFile (builtIn, false);
    const auto user = getUserMappingFile (deviceName);
    const bool read = user.existsAsFile() ? readMappingFile (user, true) : hasBuiltIn;
    {
        const std::lock_guard<std::mutex> held (tableLock);
        takeValuesOfReplaced (replaced);
    }
    return read;
}

// Writes the user file from the emptied map. The built-in rows come back into the map only when a
// later reload() reads them.
bool MidiMap::resetUserMapping()
{
    endBackgroundLoad();
    const std::lock_guard<std::mutex> whole (reloadLock);
    removeMappedElements();
    return writeMappingFile (getUserMappingFile (deviceName));
}

bool MidiMap::save() const
{
    return writeMappingFile (getUserMappingFile (deviceName));
}

bool MidiMap::saveAs (const juce::File& file) const
{
    return writeMappingFile (file);
}

// Changes the file alone; the map takes it up at its next reload. The source is read whole before
// anything is written, so a failed read leaves the user's file as it was.
bool MidiMap::importFile (const juce::File& source) const
{
    const auto destination = getUserMappingFile (deviceName);
    if (source == destination)
        return true;
    juce::MemoryBlock bytes;
    if (! source.existsAsFile() || ! source.loadFileAsData (bytes))
        return false;
    return platform::AtomicFileWriter::write (destination, bytes.getData(), bytes.getSize());
}

bool MidiMap::writeMappingFile (const juce::File& file) const
{
    const auto text = writeMappingText().toStdString();
    return platform::AtomicFileWriter::write (file, text.data(), text.size());
}

} // namespace djplay
