#include "PreferenceManager.h"

#include <algorithm>

namespace
{
struct Setting
{
    const char* title;
    int defaultValue;
};

constexpr Setting kSettings[] = {
    { "Audio Split", 0 }, { "Auto Gain", 0 },  { "Quantize Size", 0 },  { "Cross Fader Curve", 1 },
    { "Auto Cue", 1 },    { "PlayTime", 0 },   { "StopTime", 0 },       { "KZT-Tiko 4 CFX", 1 },
    { "BackSpinLength", 1 }, { "Demo Mode", 0 }, { "Tempo Detection Range", 1 },
    { "iCloud", 0 },
    { "RecordFormat", 0 },
    { "Wave Color", 0 }, { "Sync", 0 }, { "CountUnit", 0 }, { "Jog Animation", 1 }, { "Cover Art", 0 },
};
} // namespace

PreferenceManager& PreferenceManager::sharedManager()
{
    static PreferenceManager manager;
    return manager;
}

PreferenceManager::PreferenceManager()
{
    resetToDefaults();
}

void PreferenceManager::resetToDefaults()
{
    const std::lock_guard<std::mutex> held (lock);
    for (const auto& setting : kSettings)
        values[setting.title] = setting.defaultValue;
}

juce::StringArray PreferenceManager::titles()
{
    juce::StringArray names;
    for (const auto& setting : kSettings)
        names.add (setting.title);
    return names;
}

int PreferenceManager::valueOf (const juce::String& title) const
{
    const std::lock_guard<std::mutex> held (lock);
    const auto found = values.find (title);
    return found == values.end() ? 0 : found->second;
}

bool PreferenceManager::setValue (const juce::String& title, int value)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto found = values.find (title);
        if (found == values.end())
            return false;
        found->second = value;
    }
    notify (title);
    return true;
}

void PreferenceManager::addListener (PreferenceListener* listener)
{
    const std::lock_guard<std::mutex> held (lock);
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void PreferenceManager::removeListener (PreferenceListener* listener)
{
    const std::lock_guard<std::mutex> held (lock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

void PreferenceManager::notify (const juce::String& title)
{
    std::vector<PreferenceListener*> told;
    {
        const std::lock_guard<std::mutex> held (lock);
        told.assign (listeners.rbegin(), listeners.rend());
    }
    for (auto* listener : told)
    {
        if (title == "Audio Split") listener->audioSplitChanged();
        else if (title == "Auto Gain") listener->autoGainChanged();
        else if (title == "Quantize Size") listener->quantizeSizeChanged();
        else if (title == "Cross Fader Curve") listener->crossFaderCurveChanged();
        else if (title == "Auto Cue") listener->autoCueChanged();
        else if (title == "PlayTime" || title == "StopTime") listener->playStopTimeChanged();
        else if (title == "KZT-Tiko 4 CFX") listener->cfxChanged();
        else if (title == "BackSpinLength") listener->backSpinLengthChanged();
        else if (title == "Demo Mode") listener->demoModeChanged();
    }
}
