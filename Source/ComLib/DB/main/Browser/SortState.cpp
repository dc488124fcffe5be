/*
 * Keeps the sort pairs of all tabs in one dictionary under a single user-defaults key. Reading
 * fetches the dictionary, creating the default one if needed, and checks the tab's pair before
 * using it. Writing rebuilds the dictionary with one entry replaced and stores it whole.
 */
#include "SortState.h"

namespace db
{
namespace
{
constexpr const char* kSortKey = "BrowseCurrentSort";
}

juce::String SortState::tabKey (int tabType)
{
    static const char* const keys[] = { "TRACKS",   "ARTISTS",   "ALBUMS",  "GENRE",      "CHARTS",
                                        "ADD TRACKS", "PLAYLISTS", "HISTORY", "SUGGESTION", "REC LIST" };
    return tabType >= 0 && tabType < 10 ? keys[tabType] : "";
}

juce::var SortState::createDefaultSort (platform::UserDefaults& defaults)
{
    auto* table = new juce::DynamicObject();
    for (int tab = 0; tab < 10; ++tab)
        table->setProperty (tabKey (tab), juce::Array<juce::var> { (int) none, 0 });
    // The var holds a counted reference to the new object, so nothing here deletes it.
    const juce::var sorts (table);
    defaults.setObject (sorts, kSortKey);
    return sorts;
}

juce::var SortState::readSort (platform::UserDefaults& defaults)
{
    auto stored = defaults.objectForKey (kSortKey);
    // A stored value that is not a dictionary is also overwritten by the default table.
    return stored.getDynamicObject() != nullptr ? stored : createDefaultSort (defaults);
}

SortState::Pair SortState::readCurrentSort (int tabType, platform::UserDefaults& defaults)
{
    // An Identifier must not be empty, so an unknown tab looks up "-", a key never written here,
    // and ends with the default pair.
    const auto stored = readSort (defaults)[juce::Identifier (tabKey (tabType).isEmpty() ? "-" : tabKey (tabType))];
    const auto isNumber = [] (const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); };
    Pair pair;
    // Without the number check, a non-numeric text would convert to 0 and pass as title.
    if (const auto* values = stored.getArray();
        values != nullptr && values->size() == 2 && isNumber (values->getReference (0)) && isNumber (values->getReference (1)))
    {
        const int kind = (int) values->getReference (0);
        // The range excludes album (6), which falls back to (5, 0); a stored [2, 1] reads as BPM,
        // descending.
        if (kind >= title && kind <= none)
        {
            pair.kind = kind;
            pair.order = (int) values->getReference (1);
        }
    }
    return pair;
}

void SortState::writeCurrentSort (Pair pair, int tabType, platform::UserDefaults& defaults)
{
    if (tabKey (tabType).isEmpty())
        return;
    auto* table = new juce::DynamicObject();
    const auto previous = defaults.objectForKey (kSortKey);
    // Copying the old entries keeps the other tabs' sorts. With nothing stored, the new table
    // holds this tab alone and the others read as (5, 0).
    if (auto* stored = previous.getDynamicObject())
        for (const auto& entry : stored->getProperties())
            table->setProperty (entry.name, entry.value);
    table->setProperty (tabKey (tabType), juce::Array<juce::var> { pair.kind, pair.order });
    defaults.setObject (juce::var (table), kSortKey);
}

} // namespace db
