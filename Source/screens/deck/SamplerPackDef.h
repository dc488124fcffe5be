#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace deck
{

// The sampler packs that ship with the system and the user's own: the four
// catalogue packs ("Essentials Pack", "909 Pack", "FX Pack", "Voice Pack"),
// the eight sample names of each in pad order, the WAV behind every sample
// (the resources folder's "SamplerPack/<pack>/<sample>.wav", made by the
// djsamplerpacks tool), and the settings records of saved packs and of each
// deck's chosen pack.
//
// The combined pack list is the catalogue's names followed by the saved
// names ("SaveSamplerPacks", in saving order); "DECK1_SAMPLERPACK" and
// "DECK2_SAMPLERPACK" hold a deck's position in it. A saved pack's record
// (its eight sample names) is kept in the one dictionary under
// "SaveSamplerPackRecords", keyed by the pack's name, so that any name a
// user types (even one of the system's own keys) stays a key of that
// dictionary and never touches another setting or a path.
//
// Threads: the main thread only.
class SamplerPackDef
{
public:
    static constexpr int kPadCount = 8;
    static constexpr const char* savedPacksKey = "SaveSamplerPacks";
    static constexpr const char* savedRecordsKey = "SaveSamplerPackRecords";
    static constexpr const char* packListKey = "SamplerPacks";

    // The catalogue's pack names: the array under "SamplerPacks" when the
    // settings hold one, else the four built-in names.
    static juce::StringArray getSamplerPacks();
    // The eight sample names of a built-in pack (exact name), or nothing.
    static std::optional<juce::StringArray> getSamplerListInPack (const juce::String& packName);
    // The WAV of a built-in sample; the empty text when no built-in pack
    // holds the name or its file is missing.
    static juce::String getSamplerFilePathInPack (const juce::String& sampleName);
    // The built-in pack that holds a sample; the empty text when none does.
    static juce::String getSamplerPackOfSelectSampler (const juce::String& sampleName);
    // A sample's usage action: its name without blanks, in capitals.
    static juce::String eventCode (const juce::String& sampleName);
    // True for the four built-in pack names.
    static bool isBuiltInPack (const juce::String& packName);

    // The saved pack names; a value that is not an array counts as none
    // (entries that are not texts read as empty names).
    static juce::StringArray savedPacks();
    static void setSavedPacks (const juce::StringArray& names);
    // A saved pack's record, always eight names (an entry missing or not a
    // text reads as an empty name); nothing when no record is stored.
    static std::optional<juce::StringArray> savedRecord (const juce::String& packName);
    static void setSavedRecord (const juce::String& packName, const juce::StringArray& samples);
    static void removeSavedRecord (const juce::String& packName);

    // The catalogue's names followed by the saved ones.
    static juce::StringArray combinedPacks();
    // "DECK1_SAMPLERPACK" or "DECK2_SAMPLERPACK" (any deck but 1 is deck 2).
    static juce::String deckKey (int deckNumber);
    // A deck's stored position.
    static int deckPosition (int deckNumber);
    static void setDeckPosition (int deckNumber, int position);

    // A panel's three pack lists again: the saved names, then the combined
    // list; with `catalogueToo` the catalogue's names first.
    static void rebuildPackLists (juce::StringArray& catalogue, juce::StringArray& saved, juce::StringArray& combined, bool catalogueToo);
    // A saved pack (index `savedIndex` among the saved ones) was deleted
    // while deck `deckNumber` showed `shownPack`: the deck's position is
    // that pack's new one (0 when gone) and is stored; the other deck's
    // stored position moves down by one when it lay past the deleted pack.
    // Returns the deck's position.
    static int afterSavedPackDeleted (int deckNumber, const juce::String& shownPack, int savedIndex);

    // A pack's eight sample names by name: the built-in list, else the
    // saved record; nothing when neither exists.
    static std::optional<juce::StringArray> packSamples (const juce::String& packName);

    // `name` when no entry of `taken` equals it, else "name(k)" with the
    // first k = 1, 2, ... that is free.
    static juce::String numberedName (const juce::String& name, const juce::StringArray& taken);
};

} // namespace deck
