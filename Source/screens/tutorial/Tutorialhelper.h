#pragma once

#include "Source/screens/deck/JogMainViewController.h"

#include <array>
#include <map>
#include <memory>

namespace tutorial
{

// The tutorial's link to the live deck screen. Listening side: every
// reported position of a watched mixer control is judged against the
// target range the current step selected; a notification named for the
// control is posted whenever the control enters or leaves its range (user
// information "value": the new in-range state), and the dump check posts
// "NotificationCntlCompDump" once every control of the selected groups has
// reported. Pad events come through with a 0.2 s delay on the screens'
// clock. Acting side: the deck and setting resets the tutorial pages ask
// for.
//
// Watched slider ids: 0/1 tempo, 2 crossfader, 5/6 channel faders, 7/8 EQ
// high, 9/10 EQ mid, 11/12 EQ low, 16/17 filter knobs (odd deck 1, even
// deck 2 for the EQ; positions -1..1, 0 the centre, +1 a fader's top).
// Any other id is never in range and posts nothing.
//
// Threads: the main thread only.
class Tutorialhelper : public deck::JogMainViewController::TutorialInput,
                       public std::enable_shared_from_this<Tutorialhelper>
{
public:
    static constexpr double kPadDelaySeconds = 0.2;
    // The key of the in-range state in a range notification's information.
    static const char* const kValueKey;

    // The deck screen's driver, made (and handed to the screen) on first use.
    static std::shared_ptr<Tutorialhelper> of (deck::JogMainViewController& screen);

    ~Tutorialhelper() override;

    void setCtrlValUpd (int sliderId, float position) override;
    void padPressed (int deck, int padEventId) override;
    // Judges the position and stores it; true when the stored state changed
    // (the driver's very first report always counts as a change).
    bool checkRangeFromController (int sliderId, float position);
    // Every stored state judged again, without a notification, from the
    // control's last position against the current range flags (a step that
    // moved a target hears the next move as a change from there).
    void rejudge();

    void dumpCheck_Start() { dumpCheck_Reset (true); }
    void dumpCheck_End() { dumpCheck_Reset (false); }
    void dumpCheck_Reset (bool start);
    void dumpCheck();
    bool isDumpCheckArmed() const { return armed; }
    // Whether the control reported since the last dumpCheck_Start (its
    // stored state was judged against the current targets).
    bool reportedSinceStart (int sliderId) const { return markIndex (sliderId) >= 0 && reported[(size_t) markIndex (sliderId)]; }

    // Last in-range states (false for a control that never reported), in the
    // orders [5, 6], [7, 9, 11, 8, 10, 12], [16, 17], [0, 1], [2].
    std::vector<bool> getChFaderData() const { return states ({ 5, 6 }); }
    std::vector<bool> getEQData() const { return states ({ 7, 9, 11, 8, 10, 12 }); }
    std::vector<bool> getFilterData() const { return states ({ 16, 17 }); }
    std::vector<bool> getTempoData() const { return states ({ 0, 1 }); }
    std::vector<bool> getCrossFaderData() const { return states ({ 2 }); }

    // Pad event (0 hot cue set or called, 1 hot cue deleted, 2 auto loop on,
    // 3 loop off, 4 pad effect on) of deck 0 / 1 as its lesson notification.
    static void sendNotificationPadPressed (deck::JogMainViewController& screen, int deck, int padEventId);

    // Acting side (decks 0 and 1; a deck without a UI player is left alone).
    static void pauseTrack (deck::JogMainViewController& screen, int deck);
    static void playTrack (deck::JogMainViewController& screen, int deck);
    // Leaves the deck's active loop; a deck without one is left alone.
    static void resetAutoLoop (deck::JogMainViewController& screen, int deck);
    // Whether the deck follows a sync master (bits 40 and 44 of its sync
    // state); syncOff toggles the sync of such a deck only.
    static bool isSyncOn (deck::JogMainViewController& screen, int deck);
    static void syncOff (deck::JogMainViewController& screen, int deck);
    static void transitionFX_OFF (deck::JogMainViewController& screen);
    // The "FILTER MIX" transition chosen.
    static void setTransitionFXfilter (deck::JogMainViewController& screen);
    // Whether deck 1's hot cue A (1) .. H (8) is set; false for any other.
    static bool getHotCueSetting (deck::JogMainViewController& screen, int hotCue);
    // Demo 1..4: the file name of the shipped demo track; empty otherwise.
    static juce::String demoTrackFileName (int demo);
    // Loads the demo track on deck 0 or 1 and plays it; false (nothing
    // loaded) for another deck or demo, or a demo not in the library.
    static bool loadDemoTrack (deck::JogMainViewController& screen, int deck, int demo);
    // Both decks' tempo pick-up armed again (the filter's dump request).
    static void rearmTempoPickup (deck::JogMainViewController& screen);
    static bool getHPCueSts (deck::JogMainViewController& screen, int channel);
    static void resetHPCue (deck::JogMainViewController& screen, int channel);
    static void autoMixOFF (deck::JogMainViewController& screen);
    static void chgCFX (deck::JogMainViewController& screen, int type, int deckNumber);
    // The deck layout: 3 jog, 1 horizontal waveforms, any other vertical
    // waveforms.
    static void changeMainViewController (deck::JogMainViewController& screen, int mode);
    // Both decks' performance panels hidden.
    static void closePerformance (deck::JogMainViewController& screen);
    // The deck's performance-pad mode (0..4); 0 without a UI player.
    static int getPadMode (deck::JogMainViewController& screen, int deck);
    // Master tempo on for the deck, when its stored switch is off.
    static void masterTempoON (deck::JogMainViewController& screen, int deck);
    // The deck's auto loop of the pad's length (the bridge's result).
    static int autoLoopButtonDown (deck::JogMainViewController& screen, int deck, int pad);
    static void headPhoneVolumeResetCenter (deck::JogMainViewController& screen);
    // Both channel faders up, the EQ bands neutral, the XY effect's hold
    // released, both tempo sliders at 0, the crossfader at deck 1's end.
    static void mixerReset (deck::JogMainViewController& screen);
    // "Quantize Size" for a lesson, and the user's value back (a stored 0
    // comes back as 0).
    void setQuantize (int size);
    void resetQuantize();

    // Group flags: which groups the dump check waits for.
    bool chk_ChFader = false, chk_EQ = false, chk_Filter = false, chk_Tempo = false, chk_CrossFader = false;
    // Range flags: where a control's target lies.
    bool chk_Filter_Over = false, chk_Filter_High = false, chk_chFader1_down = false, chk_chFader2_up = false,
         chk_CrossFader_left = false, chk_CrossFader_right = false;
    int userSetQuantizeSize = 0;

    explicit Tutorialhelper (deck::JogMainViewController* screen);

private:
    static juce::String notificationName (int sliderId, bool chFader1Down, bool chFader2Up);
    bool inRange (int sliderId, float position) const;
    std::vector<bool> states (std::initializer_list<int> ids) const;
    static int markIndex (int sliderId);

    deck::JogMainViewController* screen;
    bool dataDicMade = false;
    std::map<int, bool> dataDic;
    std::map<int, float> positions;
    bool armed = false;
    std::array<bool, 13> reported {};
    std::array<bool, 5> complete {};
};

} // namespace tutorial
