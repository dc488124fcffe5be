#include "DeckDJSystemNotifyMidi.h"

#include "CautionAlert.h"
#include "ControllerPagePanel.h"
#include "DeckStateFormat.h"
#include "JogMainViewController.h"
#include "JogaView.h"
#include "layouts/JogcView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Label.h"
#include "Source/screens/shell/Palette.h"
#include "Source/settings/PreferenceManager.h"

namespace deck
{

// Helpers under a name of their own: the deck library builds as one unit.
namespace
{
namespace notifyMidi
{
// The types of the controller notes.
enum MidiNote
{
    kBrowsePushForward = 0,
    kBrowsePushBack,
    kLoad,
    kShift,
    kSampler,
    kHotCue,
    kTransitionFx,
    kPhraseSync,
    kJogSearch
};
constexpr int kBrowseKnobValue = 0;

djplay::UiTransitionFx* transitionOf (const JogMainViewController& screen)
{
    auto* facade = screen.getDJSystemFunction_();
    return facade != nullptr ? facade->getUiManager().getTransition() : nullptr;
}

bool browserShown (const JogMainViewController& screen)
{
    const auto* presented = screen.presentedViewController();
    return presented != nullptr && presented == screen.BrowseMain_.get();
}

void openBrowser (JogMainViewController& screen, int player)
{
    if (screen.browserMidiHooks.open)
        screen.browserMidiHooks.open (player, true);
    else
        screen.presentBrowse (player + 1, true);
}

// The caution on screen, if any, goes at once.
void dismissCaution()
{
    auto& slot = CautionAlert::cautionAlertSlot();
    if (auto shown = std::exchange (slot.alert, nullptr))
        shown->dismiss (false);
}

// Closes what the screen presents (animated) and opens the browser for the
// deck once it is gone.
void replaceWithBrowser (JogMainViewController& screen, int player)
{
    std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
    screen.dismiss (true, [weak, player] {
        if (auto strong = weak.lock())
            openBrowser (static_cast<JogMainViewController&> (*strong), player);
    });
}

// The knob's steps that the push and the turn share. `toBrowser` is the
// browser's own step; `closeOthers` whether another screen is closed for
// the browser.
template <typename ToBrowser>
void browseKnob (JogMainViewController& screen, int player, bool closeOthers, ToBrowser&& toBrowser)
{
    dismissCaution();
    auto* presented = screen.presentedViewController();
    if (presented == nullptr)
    {
        openBrowser (screen, player);
        return;
    }
    if (presented == screen.BrowseMain_.get())
    {
        if (! DeckDJSystemNotifyMidi::midiThrewForDisplayShareView (screen))
            toBrowser();
        return;
    }
    if (screen.browserMidiHooks.isBrowserPage && screen.browserMidiHooks.isBrowserPage (*presented))
        return;
    if (closeOthers)
        replaceWithBrowser (screen, player);
}

// The panel views that take the controller's pages, or null.
ControllerPagePanel* pagePanel (const std::shared_ptr<ui::View>& view)
{
    return dynamic_cast<ControllerPagePanel*> (view.get());
}

void shiftPanels (JogMainViewController& screen, bool on, int deckNumber)
{
    for (auto* view : { &pick (deckNumber - 1, screen.JogWbView1_, screen.JogWbView2_),
                        &pick (deckNumber - 1, screen.JogWcView1_, screen.JogWcView2_) })
        if (auto* panel = pagePanel (*view))
            panel->btnShiftDidPush (on, deckNumber);
}

void hotCuePage (JogMainViewController& screen, bool on, int deckNumber)
{
    if (auto* panel = pagePanel (pick (deckNumber - 1, screen.JogWcView1_, screen.JogWcView2_)))
        panel->btnTikoHotCueDidPush (on, deckNumber);
}
} // namespace notifyMidi
} // namespace

void DeckDJSystemNotifyMidi::notifyMidiNote (JogMainViewController& screen, int type, bool on, int player)
{
    switch (type)
    {
        case notifyMidi::kBrowsePushForward: deviceBrowseRotaryDidPush (screen, on, player, true); break;
        case notifyMidi::kBrowsePushBack: deviceBrowseRotaryDidPush (screen, on, player, false); break;
        case notifyMidi::kLoad: deviceLoadDidPush (screen, on, player); break;
        case notifyMidi::kShift: deviceShiftDidPush (screen, on, player); break;
        case notifyMidi::kSampler: deviceHotCueDidPush (screen, false, on, player); break;
        case notifyMidi::kHotCue: deviceHotCueDidPush (screen, on, false, player); break;
        case notifyMidi::kTransitionFx: deviceTransitionFxDidPush (screen, on); break;
        case notifyMidi::kPhraseSync: devicePhraseSyncDidPush (screen, on); break;
        case notifyMidi::kJogSearch: deviceJogSearching (screen, on, player); break;
        default: break;
    }
}

void DeckDJSystemNotifyMidi::notifyMidiCC (JogMainViewController& screen, int kind, int value, int player)
{
    if (kind == notifyMidi::kBrowseKnobValue)
        deviceBrowseRotaryChanged (screen, value, player);
}

bool DeckDJSystemNotifyMidi::midiThrewForDisplayShareView (const JogMainViewController& screen)
{
    if (screen.BrowseMain_ == nullptr || ! screen.browserMidiHooks.isShareScreen)
        return false;
    const auto* shown = screen.BrowseMain_->presentedViewController();
    return shown != nullptr && screen.browserMidiHooks.isShareScreen (*shown);
}

void DeckDJSystemNotifyMidi::deviceLoadDidPush (JogMainViewController& screen, bool on, int player)
{
    if (notifyMidi::browserShown (screen) && on && ! midiThrewForDisplayShareView (screen) && screen.browserMidiHooks.loadOn)
        screen.browserMidiHooks.loadOn (true, player + 1);
}

void DeckDJSystemNotifyMidi::deviceBrowseRotaryDidPush (JogMainViewController& screen, bool on, int player, bool forward)
{
    notifyMidi::browseKnob (screen, player, on, [&] {
        if (on && screen.browserMidiHooks.rotaryOn)
            screen.browserMidiHooks.rotaryOn (true, player + 1, forward);
    });
}

void DeckDJSystemNotifyMidi::deviceBrowseRotaryChanged (JogMainViewController& screen, int value, int player)
{
    notifyMidi::browseKnob (screen, player, true, [&] {
        if (screen.browserMidiHooks.rotaryValue)
            screen.browserMidiHooks.rotaryValue (value, player);
    });
}

void DeckDJSystemNotifyMidi::deviceShiftDidPush (JogMainViewController& screen, bool on, int player)
{
    if (player == -1)
    {
        notifyMidi::shiftPanels (screen, on, 1);
        notifyMidi::shiftPanels (screen, on, 2);
    }
    else if (player == 0)
        notifyMidi::shiftPanels (screen, on, 1);
    else
        notifyMidi::shiftPanels (screen, on, player + 1);
}

void DeckDJSystemNotifyMidi::deviceHotCueDidPush (JogMainViewController& screen, bool hotCue, bool sampler, int player)
{
    const bool page = hotCue && ! sampler;
    if (player == -1)
    {
        notifyMidi::hotCuePage (screen, page, 1);
        notifyMidi::hotCuePage (screen, page, 2);
    }
    else if (player == 0)
        notifyMidi::hotCuePage (screen, page, 1);
    else
        notifyMidi::hotCuePage (screen, page, player + 1);
}

void DeckDJSystemNotifyMidi::deviceTransitionFxDidPush (JogMainViewController& screen, bool on)
{
    if (! on)
        return;
    auto* transition = notifyMidi::transitionOf (screen);
    chgTransitionFx (screen, ! (transition != nullptr && transition->isOn()));
}

void DeckDJSystemNotifyMidi::chgTransitionFx (JogMainViewController& screen, bool on)
{
    // The centre panel is the one transition button on screen (the compact
    // and entry controllers' centre panels come with their screens).
    screen.checkTransitionButton (on);
    auto* transition = notifyMidi::transitionOf (screen);
    if (on)
    {
        if (transition != nullptr)
            transition->setOnOff (true);
        if (screen.tutorialView_ != nullptr)
            platform::NotificationCenter::defaultCenter().post ("NotificationCntlTranFX");
    }
    else if (transition != nullptr && transition->isOn())
    {
        // Switching off stops the effect and clears its on flag.
        transition->setOnOff (false);
    }
}

void DeckDJSystemNotifyMidi::devicePhraseSyncDidPush (JogMainViewController& screen, bool)
{
    screen.startPointSync();
}

void DeckDJSystemNotifyMidi::deviceJogSearching (JogMainViewController& screen, bool on, int player)
{
    pick (player, screen.isJogSearching1_, screen.isJogSearching2_) = on;
}

} // namespace deck
