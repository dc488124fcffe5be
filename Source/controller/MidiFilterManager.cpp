#include "MidiFilterManager.h"

namespace djplay
{

MidiFilterManager& MidiFilterManager::getInstance()
{
    static MidiFilterManager manager;
    return manager;
}

void MidiFilterManager::setEntries (std::vector<std::pair<juce::String, int>> nameAndDeck)
{
    const std::lock_guard<std::mutex> held (lock);
    entries = std::move (nameAndDeck);
}

bool MidiFilterManager::allows (const juce::String& name, int deck) const
{
    const std::lock_guard<std::mutex> held (lock);
    for (const auto& entry : entries)
        if (entry.second == deck && entry.first == name)
            return true;
    return false;
}

} // namespace djplay
