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

SortState::Pair SortState::readCurrentSort (int tabType, platform::UserDefaults& defaults)
{
    const auto stored = defaults.objectForKey (kSortKey)[juce::Identifier (tabKey (tabType).isEmpty() ? "-" : tabKey (tabType))];
    Pair pair;
    if (const auto* values = stored.getArray(); values != nullptr && values->size() == 2)
    {
        pair.kind = (int) values->getReference (0);
        pair.order = (int) values->getReference (1);
    }
    return pair;
}

void SortState::writeCurrentSort (Pair pair, int tabType, platform::UserDefaults& defaults)
{
    if (tabKey (tabType).isEmpty())
        return;
    auto* table = new juce::DynamicObject();
    const auto previous = defaults.objectForKey (kSortKey);
    if (auto* stored = previous.getDynamicObject())
        for (const auto& entry : stored->getProperties())
            table->setProperty (entry.name, entry.value);
    table->setProperty (tabKey (tabType), juce::Array<juce::var> { pair.kind, pair.order });
    defaults.setObject (juce::var (table), kSortKey);
}

} // namespace db
