#pragma once

#include "PreferenceListener.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <vector>

namespace platform
{
class UserDefaults;
}

// The settings model: which settings exist, how the settings pages group
// them, each one's default, and how to read its value. It holds no values:
// every value lives in the user defaults (platform::UserDefaults::standard())
// under the setting's title, so it survives restarts. The first read of a
// setting stores its default there. A change is stored, then announced
// through PreferenceNotification.
//
// A stored value of the wrong kind, or a list row's value that is none of
// its choices, reads as the item's default (the stored value is left as it
// is).
//
// Threads: any thread except the audio thread; the getters read the user
// defaults under their lock. Listeners are told on the thread that changes
// the setting (the message thread).
class PreferenceManager
{
public:
    // A settings page: sections, each a list of item titles, in order.
    using Menu = std::vector<juce::StringArray>;

    // Connected controller types (the deck screen's).
    enum ControllerType
    {
        noController = 0,
        tiko4 = 1,
        tiko3 = 2,
        kzt410 = 3,
        otherController = 4
    };

    static PreferenceManager& sharedManager();

    // The settings menu's category keys, with or without "Controller".
    juce::StringArray preferenceCategorys (bool withController) const;
    // "Detail" from the connected controller type: 3 the KZT-410 variant,
    // 1 or 2 the compact family's, any other the general one.
    void updatePreferenceGeneral (int connectedType);
    // "Controller": type 3 or 1 sets its variant; any other type leaves it.
    void updatePreferenceController (int connectedType);
    // The menus in force by category key.
    std::map<juce::String, Menu> preferenceMenus() const;
    // An item's or category's record (PreferenceItems::item).
    static juce::var preferenceItem (const juce::String& title);

    // The stored value, storing the item's default first when none is
    // stored; a void var (and nothing stored) for a title without an item.
    juce::var savedValue (const juce::String& title);
    bool boolValue (const juce::String& title);
    double doubleValue (const juce::String& title);
    int intValue (const juce::String& title);

    // "KZT-410" and "KZT-Tiko4" are remembered once connected; any other
    // model name is not.
    void updateConnectedDevice (const juce::String& modelName);
    bool containConnectedDevice (const juce::String& modelName);

    bool isOnAudioSplit() { return boolValue ("Audio Split"); }
    bool isOnEQAutoGain() { return boolValue ("Auto Gain"); }
    bool isOnEQTrim() { return true; }
    // 0 off, 1 1/8, 2 1/4, 3 1/2, 4 one beat.
    int quantizeSize() { return intValue ("Quantize Size"); }
    int crossfaderCurve() { return intValue ("Cross Fader Curve"); }
    bool isOnDeckCuePointJump() { return boolValue ("Cue Point Jump"); }
    bool isAutoCue() { return boolValue ("Auto Cue"); }
    bool isOnEQParameterReset() { return boolValue ("EQ Parameter Reset"); }
    bool isOnDeckLoadLock() { return boolValue ("Load Lock"); }
    // The analysis's tempo range: 0 "48 - 95", 1 "70 - 180", 2 "108 - 215".
    int tempoDetectionRange() { return intValue ("Tempo Detection Range"); }
    // Index 0..6: 0 s, 0.5 s, 1, 2, 3, 4, 5 s.
    int deckPlayTime() { return intValue ("PlayTime"); }
    int deckStopTime() { return intValue ("StopTime"); }
    // The record button's file format: 0 WAV, 1 AAC (.m4a).
    int recordFormat() { return intValue ("RecordFormat"); }
    // The countdown's unit: 1 bars, otherwise beats.
    int countUnit() { return intValue ("Unit"); }
    // What the point sync and the jog's countdown aim at: 0 the next phrase,
    // 1 the next hot cue.
    int pointSync() { return intValue ("Sync"); }
    // A loaded track's cover-art colour becomes its deck's colour.
    bool isOnCoverArtMode() { return boolValue ("Cover Art Mode"); }
    // The jog rings pulse on the beat.
    bool isOnJogAnimation() { return boolValue ("Jog Animation"); }
    // The waveforms' colours: 0 "RGB" (by band), 1 "Blue", 2 "Cover Art".
    int waveColor() { return intValue ("Wave Color"); }
    // Hides music-library tracks held only in the cloud; no track of a
    // music folder is, so it changes no list here.
    bool isOniCloudHideMode() { return boolValue ("iCloud"); }
    bool inShowKZTpopup() { return boolValue (juce::String::fromUTF8 ("KZT-FENNICK\xe3\x80\x80PAD")); }
    bool isOnCFX() { return boolValue ("KZT-Tiko 4 CFX"); }
    int djKZTFennickBack() { return intValue ("BackSpinLength"); }
    int djKZTFennickDemoMode() { return intValue ("Demo Mode"); }

    // Whether setValue takes this value for this title: any value of a
    // switch row, one of a list row's choices.
    static bool accepts (const juce::String& title, int value);
    // Stores a switch row's value (0 off, anything else on) or a list row's
    // choice, then announces it. False, storing nothing, for a value it does
    // not accept; false also when the settings file could not be written
    // (the value holds until the process ends, and is announced).
    bool setValue (const juce::String& title, int value);
    // The titles setValue takes.
    static juce::StringArray titles();
    // Removes every stored value of the settings setValue takes, so each
    // reads its default again (no listener is told).
    void resetToDefaults();

    void addListener (PreferenceListener* listener);
    void removeListener (PreferenceListener* listener);

private:
    PreferenceManager();
    platform::UserDefaults& defaults();
    // savedValue with the item's record at hand.
    juce::var savedValue (const juce::String& title, const juce::var& record);
    // The saved value if it is of the item's kind (and one of its choices),
    // else the item's default.
    juce::var validatedValue (const juce::String& title);

    mutable std::mutex menuLock;
    std::map<juce::String, Menu> menus;
    Menu general, generalWithKZT410, generalWithKZTTiko, controllerWithKZT410, controllerWithTiko;
};
