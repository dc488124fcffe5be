/*
 * Builds the settings menus, and reads and writes each setting by its title in the user defaults.
 * The typed getters go through validatedValue, which reads the stored value and judges it by the
 * item's record. setValue runs the other way: accepts, store, announce. The menu map is the
 * object's changing state and menuLock covers it, while the variant menus are filled in the
 * constructor and only read afterwards. The map has no "Detail" or "Controller" entry until the
 * matching update call has put one in.
 */
#include "PreferenceManager.h"

#include "PreferenceItems.h"
#include "PreferenceNotification.h"

#include "Source/Platform/Foundation/UserDefaults.h"

namespace
{
// The title has bytes outside ASCII, so it needs fromUTF8. The announcement table spells the same
// bytes, and a change in one place alone would stop the match.
const juce::String kFennickPad = juce::String::fromUTF8 ("KZT-FENNICK\xe3\x80\x80PAD");

// Puts each title in a section of its own: two titles give two sections of one row.
PreferenceManager::Menu sections (std::initializer_list<const char*> titles)
{
    PreferenceManager::Menu menu;
    for (const auto* title : titles)
        menu.push_back (juce::StringArray (juce::String::fromUTF8 (title)));
    return menu;
}

// Works on its own copy, so the caller's menu keeps the row. It drops the whole section that holds
// the title.
PreferenceManager::Menu without (PreferenceManager::Menu menu, const juce::String& title)
{
    menu.erase (std::remove_if (menu.begin(), menu.end(), [&] (const juce::StringArray& s) { return s.contains (title); }),
                menu.end());
    return menu;
}

// An item record's keys, made once: each Identifier made from text looks
// the text up in JUCE's string pool.
const juce::Identifier kDefaultValue ("DefaultValue");
const juce::Identifier kValueList ("ValueList");

// A bool counts as a number because switches are stored with setBool. Text does not count, even
// "1".
bool isNumber (const juce::var& value)
{
    return value.isBool() || value.isInt() || value.isInt64() || value.isDouble();
}

// An empty result means the model is not remembered; both callers test for it before they use the
// key.
juce::String historyKeyOf (const juce::String& modelName)
{
    if (modelName == "KZT-410")
        return "DeviceHistoryKZT410";
    if (modelName == "KZT-Tiko4")
        return "DeviceHistoryKZTTiko4";
    return {};
}
} // namespace

PreferenceManager& PreferenceManager::sharedManager()
{
    // Made by the first call; the language lets one thread construct it while others wait.
    static PreferenceManager manager;
    return manager;
}

PreferenceManager::PreferenceManager()
{
    general = sections ({ "Quantize Size", "Cross Fader Curve", "PlayTime", "StopTime", "Sync", "Auto Cue", "Load Lock",
                          "EQ Parameter Reset", "Tempo Detection Range", "RecordFormat", "Cover Art Mode", "Wave Color",
                          "Jog Animation", "iCloud", "Unit" });
    // The order matters, as each variant is made from the one before: 15 rows, 14 without "EQ
    // Parameter Reset", then 15 again with the pad row added. The KZT-410 menu therefore lacks "EQ
    // Parameter Reset" too.
    generalWithKZTTiko = without (general, "EQ Parameter Reset");
    generalWithKZT410 = generalWithKZTTiko;
    generalWithKZT410.push_back (juce::StringArray (kFennickPad));
    controllerWithKZT410 = sections ({ "BackSpinLength", "Demo Mode", "Firmware Update for KZT-Fennick" });
    controllerWithTiko = sections ({ "KZT-Tiko 4 CFX", "Firmware Update for KZT-Tiko4" });

    // Written out by hand because a section here can hold several rows: "Audio" has three
    // sections, the last with four titles.
    menus["Audio"] = { juce::StringArray ("Auto Gain"), juce::StringArray ("Master Vol."),
                       juce::StringArray ("Audio Split", "Headphone Volume", "Cue/Master ratio", "AudioDeviceSetup") };
    menus["Information"] = { juce::StringArray ("Hints KZT410", "Hints Tiko4"), juce::StringArray ("Qamo Web", "FAQ", "User Forum"),
                             juce::StringArray ("Supported Hardware Tiko4", "Supported Hardware Tiko3", "Supported Hardware Fennick"),
                             juce::StringArray ("OtherApps Link2", "OtherApps Link3", "OtherApps Link4"),
                             juce::StringArray ("About Qamo") };
    menus["Account"] = sections ({ "Beatport", "MixCloud", "SoundCloud" });
}

platform::UserDefaults& PreferenceManager::defaults()
{
    return platform::UserDefaults::standard();
}

juce::StringArray PreferenceManager::preferenceCategorys (bool withController) const
{
    if (withController)
        return { "Audio", "Detail", "BluetoothLE", "Tutorial", "Controller", "Information", "Account" };
    return { "Audio", "Detail", "BluetoothLE", "Tutorial", "Information", "Account" };
}

void PreferenceManager::updatePreferenceGeneral (int connectedType)
{
    const std::lock_guard<std::mutex> held (menuLock);
    menus["Detail"] = connectedType == kzt410 ? generalWithKZT410
                    : connectedType == tiko3 || connectedType == tiko4 ? generalWithKZTTiko
                                                                       : general;
}

void PreferenceManager::updatePreferenceController (int connectedType)
{
    const std::lock_guard<std::mutex> held (menuLock);
    // After type 3, a call with 0 or 2 keeps the KZT-410 rows in the map. Whether the page is
    // listed at all is decided by the flag given to preferenceCategorys.
    if (connectedType == kzt410)
        menus["Controller"] = controllerWithKZT410;
    else if (connectedType == tiko4)
        menus["Controller"] = controllerWithTiko;
}

std::map<juce::String, PreferenceManager::Menu> PreferenceManager::preferenceMenus() const
{
    const std::lock_guard<std::mutex> held (menuLock);
    // The copy is made before the lock is released, so the caller can walk it while another thread
    // changes the menus.
    return menus;
}

juce::var PreferenceManager::preferenceItem (const juce::String& title)
{
    return PreferenceItems::item (title);
}

juce::var PreferenceManager::savedValue (const juce::String& title)
{
    return savedValue (title, PreferenceItems::item (title));
}

juce::var PreferenceManager::savedValue (const juce::String& title, const juce::var& record)
{
    // Only items have values: a category key or an unknown title stores
    // nothing.
    if (! PreferenceItems::isItem (title))
        return {};
    return defaults().objectForKey (title, record[kDefaultValue]);
}

juce::var PreferenceManager::validatedValue (const juce::String& title)
{
    // The item's record is looked up once for the read and its check.
    const auto record = PreferenceItems::item (title);
    const auto value = savedValue (title, record);
    const auto& defaultValue = record[kDefaultValue];
    // Any number will do for a switch: a stored 5 reads as on through boolValue, while stored text
    // gives the default.
    if (PreferenceItems::isSwitch (title))
        return isNumber (value) ? value : defaultValue;
    if (PreferenceItems::isList (title))
    {
        const auto* choices = record[kValueList].getDynamicObject();
        // The number test comes first, because the text "2" would convert to 2 and could pass as a
        // choice. Choices are keyed by the number's text, so a stored true is looked up as "1". A
        // record without a choice list gives the default.
        if (! isNumber (value) || choices == nullptr || ! choices->hasProperty (juce::String ((int) value)))
            return defaultValue;
    }
    // Items that are neither switch nor list come back unchecked. A title without an item gives a
    // void var, which the getters turn into false or 0.
    return value;
}

bool PreferenceManager::boolValue (const juce::String& title)
{
    return (bool) validatedValue (title);
}

double PreferenceManager::doubleValue (const juce::String& title)
{
    return (double) validatedValue (title);
}

int PreferenceManager::intValue (const juce::String& title)
{
    return (int) validatedValue (title);
}

void PreferenceManager::updateConnectedDevice (const juce::String& modelName)
{
    if (const auto key = historyKeyOf (modelName); key.isNotEmpty())
        defaults().setBool (true, key);
}

bool PreferenceManager::containConnectedDevice (const juce::String& modelName)
{
    const auto key = historyKeyOf (modelName);
    return key.isNotEmpty() && defaults().boolForKey (key);
}

bool PreferenceManager::accepts (const juce::String& title, int value)
{
    // Any number passes for a switch because setValue reduces it to on or off.
    if (PreferenceItems::isSwitch (title))
        return true;
    if (! PreferenceItems::isList (title))
        return false;
    // The value 3 is accepted when the list has a property named "3", the same lookup that
    // validatedValue makes on reading.
    const auto* choices = PreferenceItems::item (title)["ValueList"].getDynamicObject();
    return choices != nullptr && choices->hasProperty (juce::String (value));
}

bool PreferenceManager::setValue (const juce::String& title, int value)
{
    if (! accepts (title, value))
        return false;
    // Stored before the announcement, since listeners run inside postNotification and may read the
    // setting back at once. A switch given 5 or -1 stores true; a list row stores the number
    // itself.
    const bool written = PreferenceItems::isSwitch (title) ? defaults().setBool (value != 0, title)
                                                           : defaults().setInteger (value, title);
    // An unwritten value still holds in memory (the store writes it with its
    // next change), so it is announced all the same.
    PreferenceNotification::postNotification (title);
    return written;
}

juce::StringArray PreferenceManager::titles()
{
    juce::StringArray names;
    // The same two tests as in accepts, so the titles listed here are of the kinds setValue can
    // take.
    for (const auto& title : PreferenceItems::titles())
        if (PreferenceItems::isSwitch (title) || PreferenceItems::isList (title))
            names.add (title);
    return names;
}

void PreferenceManager::resetToDefaults()
{
    // The entry is removed rather than overwritten; the next savedValue call puts the item's
    // default back in the store.
    for (const auto& title : titles())
        defaults().removeObjectForKey (title);
}

void PreferenceManager::addListener (PreferenceListener* listener)
{
    PreferenceNotification::addListener (listener);
}

void PreferenceManager::removeListener (PreferenceListener* listener)
{
    PreferenceNotification::removeListener (listener);
}
