#include "TutorialSettingsSnapshot.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/settings/PreferenceNotification.h"

namespace tutorial
{

const juce::StringArray& TutorialSettingsSnapshot::keys()
{
    static const juce::StringArray names { kQuantizeKey, "DECK1_FX_PAD", "DECK1_XY_CFX", "Audio Split",
                                           "STANDALONE_DISPLAY_MODE", "FENNICK_DISPLAY_MODE" };
    return names;
}

bool TutorialSettingsSnapshot::isHeld()
{
    return platform::UserDefaults::standard().objectForKey (kStoreKey).isObject();
}

void TutorialSettingsSnapshot::take()
{
    restore();
    auto& defaults = platform::UserDefaults::standard();
    // Each key holds an array: empty for a value that was not stored, else
    // the one value.
    auto* saved = new juce::DynamicObject();
    for (const auto& key : keys())
    {
        juce::Array<juce::var> slot;
        if (const auto value = defaults.objectForKey (key); ! value.isVoid())
            slot.add (value);
        saved->setProperty (key, slot);
    }
    defaults.setObject (juce::var (saved), kStoreKey);
    defaults.synchronize();
}

bool TutorialSettingsSnapshot::restore()
{
    auto& defaults = platform::UserDefaults::standard();
    const auto saved = defaults.objectForKey (kStoreKey);
    if (! saved.isObject())
        return false;
    juce::StringArray changed;
    for (const auto& key : keys())
    {
        const auto before = defaults.objectForKey (key);
        const auto slot = saved[juce::Identifier (key)];
        if (slot.isArray() && slot.size() == 1)
            defaults.setObject (slot[0], key);
        else
            defaults.removeObjectForKey (key);
        if (defaults.objectForKey (key) != before)
            changed.add (key);
    }
    defaults.removeObjectForKey (kStoreKey);
    defaults.synchronize();
    // A setting put back is announced (those without an announcement post
    // nothing), so what follows it, such as the split routing, follows.
    for (const auto& key : changed)
        PreferenceNotification::postNotification (key);
    return true;
}

} // namespace tutorial
