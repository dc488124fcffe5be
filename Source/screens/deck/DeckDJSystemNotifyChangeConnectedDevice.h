#pragma once

#include <juce_core/juce_core.h>

namespace deck
{

class JogMainViewController;

// What the deck screen becomes when a controller is connected or lost.
//
// Names, compared whole and with their case: "KZT-Tiko4" (type 1) and
// "BRENMAR KZT-Tiko3" (type 2), the compact family, and "KZT-410" (type 3),
// the entry controller; any other name is type 4. A connect sets the
// screen's ConnectDeviceType_ to the name's type, a disconnect to 0; the
// three known names also set TikoConnect_ to the connect flag and re-lay
// the screen (compact, entry or standalone); another name changes nothing
// else. Each event is counted under "Controller" ("... Frequency", and
// "... User" first when that stored counter reads 0). Losing a known
// controller shows caution 1027 (compact) or 1028 (entry; not while the
// screen handles a disconnect itself), except during a firmware update.
//
// "KZT-Tiko4" and "KZT-410" connect behind a splash over the window (fade
// in 0.4 s, line 0.3 s, logo and picture 0.4 s, held 1.8 s, fade out 0.4
// s); the layout follows its end, then the controller's firmware check.
// Every later connection event of a known name ends a running splash at
// once and cancels what it would have done, so the layout is always the
// one of the last event.
//
// Threads: the main thread only (the bridge delivers the engine's
// connection reports there).
class DeckDJSystemNotifyChangeConnectedDevice
{
public:
    static constexpr double kSplashFadeIn = 0.4, kSplashLine = 0.3, kSplashPictures = 0.4, kSplashHold = 1.8,
                            kSplashFadeOut = 0.4;

    // The connected-device type of a name while connected (1..4).
    static int deviceType (const juce::String& name);
    // The entry point: applies the change (a running lesson is not asked).
    static void changeConnectedDevice (JogMainViewController& screen, const juce::String& name, bool connect);
    static void changeConnectedDevice2 (JogMainViewController& screen, const juce::String& name, bool connect);
    // The splash for the compact (1) or entry (any other) controller; at
    // its end the layout switch and the firmware check.
    static void showDeviceLaunch (JogMainViewController& screen, int type);
    // Ends a running splash at once (nothing after it runs).
    static void cancelDeviceLaunch (JogMainViewController& screen);
    // Re-lays the deck screen for ConnectDeviceType_ and TikoConnect_.
    static void deviceConnect (JogMainViewController& screen);
    // The model's text for a known name, empty for any other.
    static juce::String getCautionDeviceName (const juce::String& name);
};

} // namespace deck
