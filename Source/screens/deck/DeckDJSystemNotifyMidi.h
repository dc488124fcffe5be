#pragma once

namespace deck
{

class JogMainViewController;

// The controller's buttons and knobs that change the deck screen: the
// browse knob opens and scrolls the library browser, the load button loads
// its selection, shift, hot-cue and sampler switch the performance panels'
// pages, the transition button switches the transition effect and its
// on-screen buttons, phrase sync starts a point sync and jog touches mark a
// jog search. The engine reports them as controller notes and values; the
// deck screen hands them here before passing them on.
//
// Player ids are deck indexes: 0 deck 1, 1 deck 2, -1 both decks where a
// method says so.
//
// Threads: the main thread only (the engine's reports reach the deck screen
// there; the tutorial calls chgTransitionFx there).
class DeckDJSystemNotifyMidi
{
public:
    // The controller-note routing: 0 and 1 the browse knob pushed forward or
    // back, 2 load, 3 shift, 4 sampler, 5 hot cue, 6 transition effect, 7
    // phrase sync, 8 jog search; other types do nothing.
    static void notifyMidiNote (JogMainViewController& screen, int type, bool on, int player);
    // The controller-value routing: kind 0 is the browse knob's turn; the
    // others do nothing here.
    static void notifyMidiCC (JogMainViewController& screen, int kind, int value, int player);

    // True while the browser shows the share screen: browser events then go
    // nowhere.
    static bool midiThrewForDisplayShareView (const JogMainViewController& screen);
    // Load (press only, the browser shown, no share screen): the browser
    // loads its selection onto deck player + 1.
    static void deviceLoadDidPush (JogMainViewController& screen, bool on, int player);
    // The knob pushed: a caution alert on screen goes first; nothing
    // presented opens the browser for the player's deck; the browser shown
    // moves its selection (press only); a browser page stays; anything else
    // is closed (animated, press only) and the browser opens after it.
    static void deviceBrowseRotaryDidPush (JogMainViewController& screen, bool on, int player, bool forward);
    // The knob turned: as a push, with the value going to the browser, and
    // any other screen closed whatever the flag.
    static void deviceBrowseRotaryChanged (JogMainViewController& screen, int value, int player);
    // Shift to the FX-pad and controller-mode panels of the player's deck
    // (-1: both decks, deck 1's first).
    static void deviceShiftDidPush (JogMainViewController& screen, bool on, int player);
    // The controller-mode panels' hot-cue page: shown only for a hot-cue
    // press (not a sampler press, not a release); -1 both decks.
    static void deviceHotCueDidPush (JogMainViewController& screen, bool hotCue, bool sampler, int player);
    // On press: the transition effect off when it is on, else on.
    static void deviceTransitionFxDidPush (JogMainViewController& screen, bool on);
    // Switches the transition effect and the on-screen transition buttons.
    // On, while a tutorial runs, posts "NotificationCntlTranFX".
    static void chgTransitionFx (JogMainViewController& screen, bool on);
    // Starts a point sync from the on-air deck with the stored sync mode;
    // when the engine takes it, the point-sync button and the controller's
    // phrase-sync lamp light. The flag is not used.
    static void devicePhraseSyncDidPush (JogMainViewController& screen, bool on);
    // Player 0 marks deck 1's jog search, any other deck 2's.
    static void deviceJogSearching (JogMainViewController& screen, bool on, int player);
};

} // namespace deck
