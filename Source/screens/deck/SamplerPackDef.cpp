/*
 * Answers questions about sampler packs from two sources, a table fixed in the code and the user's
 * packs in the settings store. Nothing is cached between calls, so a change made through a setter
 * shows in the next read. A deck's choice is stored as a bare index into the catalogue names
 * followed by the saved names, so adding or removing a name can change what a stored index points
 * to. Saved packs live under two keys, the ordered names and the records by name, and callers must
 * keep the two in step.
 */
#include "SamplerPackDef.h"

#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/Platform/Foundation/UserDefaults.h"

namespace deck
{

namespace
{
struct Pack
{
    const char* name;
    const char* samples[SamplerPackDef::kPadCount];
};

// The row order gives the built-in list its order, and stored deck positions depend on it. The
// names double as folder and file names for the WAV lookup, and a sample name should stand in one
// row alone because packOfSample() stops at the first match.
const Pack kPacks[] = {
    { "Essentials Pack", { "Clapsnare", "Short Clapsnare", "Drop FX", "Horn", "Kick", "Hat", "Razer", "Siren" } },
    { "909 Pack", { "909 Snare", "909 Clap", "909 Rim", "909 Mid Tom", "909 Kick Mattack", "909 Closed Hat", "909 Cymbals", "909 Ride Mid" } },
    { "FX Pack", { "Guitar Delay Shot", "Zap Stutter", "Rise Up FX", "Zapp", "Laser", "Dub Siren", "Riser FX", "Noise" } },
    { "Voice Pack", { "What", "Awh", "Yeah", "Drop", "Gangster Music", "Holla", "Yall Ready", "Listen" } },
};

const Pack* packOfSample (const juce::String& sampleName)
{
    for (const auto& pack : kPacks)
        for (const char* sample : pack.samples)
            if (sampleName == sample)
                return &pack;
    return nullptr;
}

// Brings any stored value to exactly kPadCount names, so callers can index by pad unchecked: an
// array of three texts gives those three and five empty names, a number gives eight empty ones,
// and entries past the eighth are dropped.
juce::StringArray eightNames (const juce::var& value)
{
    juce::StringArray names;
    for (int i = 0; i < SamplerPackDef::kPadCount; ++i)
    {
        const auto* array = value.getArray();
        const bool text = array != nullptr && i < array->size() && array->getReference (i).isString();
        names.add (text ? array->getReference (i).toString() : juce::String());
    }
    return names;
}

juce::var arrayOf (const juce::StringArray& names)
{
    juce::Array<juce::var> values;
    for (const auto& name : names)
        values.add (name);
    return values;
}
} // namespace

juce::StringArray SamplerPackDef::getSamplerPacks()
{
    const auto stored = platform::UserDefaults::standard().objectForKey (packListKey);
    juce::StringArray names;
    // A stored array that is empty gives an empty list; the built-in names stand in when the value
    // is no array at all.
    if (const auto* array = stored.getArray())
    {
        for (const auto& entry : *array)
            names.add (entry.toString());
        return names;
    }
    for (const auto& pack : kPacks)
        names.add (pack.name);
    return names;
}

std::optional<juce::StringArray> SamplerPackDef::getSamplerListInPack (const juce::String& packName)
{
    for (const auto& pack : kPacks)
        if (packName == pack.name)
            return juce::StringArray (pack.samples, kPadCount);
    return std::nullopt;
}

juce::String SamplerPackDef::getSamplerFilePathInPack (const juce::String& sampleName)
{
    const auto* pack = packOfSample (sampleName);
    if (pack == nullptr)
        return {};
    // Both names are the catalogue's own, never typed text.
    const auto file = db::BundleFiles::getResourcesFolder().getChildFile ("SamplerPack").getChildFile (pack->name).getChildFile (sampleName + ".wav");
    return file.existsAsFile() ? file.getFullPathName() : juce::String();
}

juce::String SamplerPackDef::getSamplerPackOfSelectSampler (const juce::String& sampleName)
{
    const auto* pack = packOfSample (sampleName);
    return pack != nullptr ? juce::String (pack->name) : juce::String();
}

juce::String SamplerPackDef::eventCode (const juce::String& sampleName)
{
    return sampleName.removeCharacters (" ").toUpperCase();
}

bool SamplerPackDef::isBuiltInPack (const juce::String& packName)
{
    return getSamplerListInPack (packName).has_value();
}

juce::StringArray SamplerPackDef::savedPacks()
{
    juce::StringArray names;
    const auto stored = platform::UserDefaults::standard().objectForKey (savedPacksKey);
    // A non-text entry keeps its place as an empty name, since dropping it would move the later
    // packs to other positions.
    if (const auto* array = stored.getArray())
        for (const auto& entry : *array)
            names.add (entry.isString() ? entry.toString() : juce::String());
    return names;
}

void SamplerPackDef::setSavedPacks (const juce::StringArray& names)
{
    platform::UserDefaults::standard().setObject (arrayOf (names), savedPacksKey);
}

std::optional<juce::StringArray> SamplerPackDef::savedRecord (const juce::String& packName)
{
    const auto records = platform::UserDefaults::standard().objectForKey (savedRecordsKey);
    const auto* dictionary = records.getDynamicObject();
    if (dictionary == nullptr || ! dictionary->hasProperty (packName))
        return std::nullopt;
    return eightNames (dictionary->getProperty (packName));
}

void SamplerPackDef::setSavedRecord (const juce::String& packName, const juce::StringArray& samples)
{
    auto& defaults = platform::UserDefaults::standard();
    auto* updated = new juce::DynamicObject();
    // The var holds a reference to the new object from here on, so no explicit delete is needed.
    const juce::var held (updated);
    const auto stored = defaults.objectForKey (savedRecordsKey);
    if (auto* old = stored.getDynamicObject())
        for (const auto& entry : old->getProperties())
            updated->setProperty (entry.name, entry.value);
    // The trip through eightNames() pads or cuts the list to eight names before it is stored.
    updated->setProperty (packName, arrayOf (eightNames (arrayOf (samples))));
    defaults.setObject (held, savedRecordsKey);
}

void SamplerPackDef::removeSavedRecord (const juce::String& packName)
{
    auto& defaults = platform::UserDefaults::standard();
    const auto stored = defaults.objectForKey (savedRecordsKey);
    auto* old = stored.getDynamicObject();
    // Without a record the settings are not written at all.
    if (old == nullptr || ! old->hasProperty (packName))
        return;
    auto* updated = new juce::DynamicObject();
    const juce::var held (updated);
    for (const auto& entry : old->getProperties())
        if (entry.name.toString() != packName)
            updated->setProperty (entry.name, entry.value);
    defaults.setObject (held, savedRecordsKey);
}

juce::StringArray SamplerPackDef::combinedPacks()
{
    auto names = getSamplerPacks();
    names.addArray (savedPacks());
    return names;
}

juce::String SamplerPackDef::deckKey (int deckNumber)
{
    return deckNumber == 1 ? "DECK1_SAMPLERPACK" : "DECK2_SAMPLERPACK";
}

int SamplerPackDef::deckPosition (int deckNumber)
{
    return (int) platform::UserDefaults::standard().integerForKey (deckKey (deckNumber));
}

void SamplerPackDef::rebuildPackLists (juce::StringArray& catalogue, juce::StringArray& saved, juce::StringArray& combined, bool catalogueToo)
{
    if (catalogueToo)
        catalogue = getSamplerPacks();
    saved = savedPacks();
    // With `catalogueToo` false the caller's own catalogue is used as passed in, so it must be
    // filled already.
    combined = catalogue;
    combined.addArray (saved);
}

int SamplerPackDef::afterSavedPackDeleted (int deckNumber, const juce::String& shownPack, int savedIndex)
{
    // The deleted name must have left the saved list before this call, because combinedPacks()
    // reads it afresh. indexOf() gives -1 for a missing pack, which becomes position 0.
    const int own = std::max (0, combinedPacks().indexOf (shownPack));
    setDeckPosition (deckNumber, own);
    const int other = deckNumber == 1 ? 2 : 1;
    const int position = deckPosition (other);
    // Saved pack i sits at catalogue size + i. With four catalogue names and `savedIndex` 1 the
    // deleted pack was at 5, so a deck at 6 moves to 5 and one at 3 stays. A negative index leaves
    // the other deck alone.
    if (savedIndex >= 0 && position > savedIndex + getSamplerPacks().size())
        setDeckPosition (other, position - 1);
    return own;
}

void SamplerPackDef::setDeckPosition (int deckNumber, int position)
{
    platform::UserDefaults::standard().setInteger (position, deckKey (deckNumber));
}

std::optional<juce::StringArray> SamplerPackDef::packSamples (const juce::String& packName)
{
    // Built-in names win, so a saved pack of the same name is not reached here.
    if (auto builtIn = getSamplerListInPack (packName))
        return builtIn;
    return savedRecord (packName);
}

juce::String SamplerPackDef::numberedName (const juce::String& name, const juce::StringArray& taken)
{
    if (! taken.contains (name))
        return name;
    // With "A" and "A(1)" taken the result is "A(2)". The loop ends because `taken` is finite.
    for (int k = 1;; ++k)
        if (const auto numbered = name + "(" + juce::String (k) + ")"; ! taken.contains (numbered))
            return numbered;
}

} // namespace deck
