#pragma once

#include "Tutorialhelper.h"

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Timer.h"
#include "Source/screens/shell/CommonDefinition.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tutorial
{

// The tutorial laid over the live deck screen: a state machine of pages.
// Each step clears the page (scrClear), builds its texts, pictures and
// buttons and names the step that follows: a Next button's action, a named
// notification, or the controller's dump. This view holds the start page,
// the connection of the entry controller, the controller check, the lesson
// menu and the end; the lessons' own steps are reached through
// lessonSteps by their names.
//
// Lesson numbers (selectMenuNum): -3 start page, -2/-1 connecting the
// entry controller, 0 the check and the menu, 1..8 lessons, 9 the compact
// controllers' movie page.
//
// Observers, the dump timer and delayed steps go with the view (teardown);
// the driver stays with the deck screen.
//
// Threads: the main thread only.
class TutorialView : public ui::View, public deck::JogMainViewController::TutorialConnection
{
public:
    static constexpr double kDumpWaitSeconds = 3.0;
    static constexpr int kPairs = 6;

    // The deck screen's tutorial: made, added over the screen and started
    // when none is open; the open one otherwise.
    static std::shared_ptr<TutorialView> open (deck::JogMainViewController& screen);

    explicit TutorialView (deck::JogMainViewController& screen);
    ~TutorialView() override;

    // The lessons' steps by name ("mix_title", "selectMusic_1", "auto_load",
    // "phraseSync_moviePlay", "phraseSync_Ready", ...); unset: none runs.
    static std::function<void (TutorialView&, const juce::String& step)>& lessonSteps();

    // Stored progress.
    static bool firstStart();
    static int readUnLockNo();
    static void updUnLockNo (int number);
    // Whether menu button i (lesson i + 1) is covered.
    static bool menuButtonCovered (int i, bool firstRun, int unlockNo, bool entryControllerConnected);

    // Pages.
    void startTutorial();
    void ready_connect();
    void setting_ready();
    void skipDeviceConnectSequence();
    void dispTutorialMenu();
    void pushMenuSelect (int tag);
    void pushEndTutorial();
    void pushEndTutorialYES();
    void pushEndTutorialNO();
    void dispEndInfo();
    void TutorialEnd (bool skipRecord = false);

    // A controller connection change: on the start page, or with the entry
    // controller arriving during the setup's pairing, it goes through (an
    // arriving entry controller skips the connection pages); on any other
    // page the user is asked first, and the tutorial ends unrecorded before
    // the change is applied. A compact controller ends the tutorial.
    bool holdConnectionChange (const juce::String& name, bool connect) override;
    void compactControllerConnected() override { TutorialEnd (true); }
    // The answer to the question: the browser or a navigation screen on top
    // goes, the tutorial ends unrecorded and the change is applied.
    static void chgDeviceTutorial (deck::JogMainViewController& screen, const juce::String& name, bool connect);


    // Controller check.
    void check_readyDump();
    void dump_timeout() { check_chFader(); }
    void check_chFader();
    void check_EQ();
    void check_Filter();
    void check_Tempo();
    void check_CrossFader();
    void check_end();
    void ready_check_end();

    // Steps several lessons share.
    void auto_load();
    void auto_load_R();
    void sectionEnd();
    void playBtn_L();
    void playBtn_R();
    void syncBtn_R();
    void chgCrossFader_R();
    void afterClose();
    void enableChFader();
    void performancePanelL();
    void performancePanel_selectMenu();
    // Shared deck steps and dims.
    void musicPlay_L();
    void musicPlay_R();
    void sync_R();
    void chgChFader_DownUp_Ready();
    void chgChFader_DownUp();
    void chgCrossFader_Right_End();
    void closePerformancePanel();
    // 1 deck 1's pad-mode header and the lesson's mode button; any other
    // value the performance panel's menu.
    void dimPadMode_L (int mode);
    // Mix lesson.
    void mix_title();
    void selectMusic_1();
    void selectMusic_2();
    void mix_end();
    // Viewing lesson.
    void viewing_title();
    void viewing_confirm();
    void viewing_readyInfo();
    void viewing_openSetting();
    void viewing_spritEnd();
    void viewing_pushHeadPhoneCue();
    void pushHeadPhoneCue();
    void viewing_end();
    void viewing_end_judge();
    void firstStart_end();
    // Filter lesson.
    void filter_title();
    void filter_reseting();
    void filter_moviePlay();
    void chgFilter_ChFader_DownUp_Ready();
    void chgFilter_ChFader_DownUp();
    void filter_end();
    // Hot cue lesson.
    void hotCue_title();
    void hotCue_PadTap();
    void selectPadMode_HotCue_Ready();
    void selectPadMode_HotCue();
    void selectHotCue();
    // A hot cue press: the line animation; in the hot cue lesson it moves the
    // lesson on by the progress (5 set, 6 called).
    void playLineAnimation();
    void hotCueExeReady();
    void hotCueDelete_Ready();
    void hotCueDelete();
    void hotCue_Close();
    // Loop lesson.
    void loop_title();
    void loop_PadTap();
    void selectPadMode_Loop_Ready();
    void selectPadMode_Loop();
    void selectLoop_1();
    void loop_1_1();
    void loop_moviePlay();
    void selectLoop_2();
    void loop_1_2();
    void loop_1_4();
    void loop_releaseExe();
    void loop_MixMoviePlay();
    void learnPlayLoop();
    void loop_close();
    // Effect lesson.
    void effect_title();
    void fx_PadTap();
    void selectPadMode_fx_Ready();
    void selectPadMode_fx();
    void selectFx_1();
    void exeEffect();
    void effect_moviePlay();
    void selectFx_2();
    void effect_close();
    // Dims all but the pad-effect panel, its pads touch-through.
    void dispPadFxPanel();
    // Transition FX lesson.
    void transitionFX_title();
    void transitionFX_select();
    void transitionFX_Exe();
    void chgCrossFader_Right_Ready();
    void chgCrossFader_Right();
    void transitionFX_movieList();
    void pushOtherEffectPlayListBtn();
    // Phrase sync lesson.
    void phraseSync_title();
    void phraseSync_moviePlay();
    void phraseSync_centerDesc();
    void phraseSync_Ready();
    void exePhraseSync();
    void phraseSync_end();
    void phraseSync_retry();
    // Dims all but the wave area from the open hot cue (loop) panel's top;
    // a non-empty `r` gets a guide frame and the touch-through oval, and with
    // plus a hole of its own.
    void dimPerformanceWaveArea (ui::Rect r = {}, bool plus = false);
    // Runs the named step of the lessons built here; false for a name they
    // do not have.
    bool runBuiltInStep (const juce::String& step);

    // Page mechanics.
    void scrClear();
    void chgProgressPar (int n);
    void chgProgressChi (int n);
    void chgProgressChiAdd();
    void updProgress();
    static void checkRsltDisp (bool result, ui::View& ok, ui::View& ng, bool onlyYes);
    void updCntlData (int pair, const platform::Notification& notification);
    void ctrlNextCheck();
    // A one-hole dim; with passThrough the oval inscribed in `hole` lets
    // touches through to the deck screen.
    void singleCutView (ui::Rect hole, bool passThrough);
    void removeLayer();

    // Lesson aids.
    // A balloon with `words` by `target`: textLocation -1 above, 1 below, 0
    // at its top; pointerRight puts the pointer on the right, the balloon
    // right-aligned with the target. Tag 1, added to `targetView`.
    std::shared_ptr<ui::View> createFukiLabel (ui::Size designSize, ui::Rect target, const juce::String& words, int textLocation,
                                               bool pointerRight, ui::View& targetView);
    static void deleteFukiLabel (ui::View& view);
    // An instruction box of the tutorial's pages (black, bordered, centred
    // text) at `fontSize` design points, tag 1.
    static std::shared_ptr<ui::Label> makeBaseLabel (double fontSize);
    // A purple frame over `view` that grows to 1.98 times and fades in 0.5 s.
    void guideAnimation (const ui::View& view);
    // A yellow border on `view` that grows (7 × 3) and fades in 0.5 s, then
    // the view as it was.
    static void hotCueAnimation (ui::View& view);
    static ui::Rect adjustRectBorderWidth (ui::Rect r) { return r.expanded (2.0); }
    // The hole stops letting touches through; the dim stays.
    void DisableTran() { shared().passThroughActive = false; }
    // Next of a movie page: the movie goes and the lesson goes on.
    void endPlayMovie();
    // The movie goes; on the compact controllers' page the tutorial ends.
    void endMovie();
    // Deck 1's pad-effect slots: the lesson's (the deck screen's defaults)
    // or the user's back; the pad-effect panel reloads them.
    void setDefaultpadFXView();
    void setUserSettingpadFXView();
    void updatePadFx();
    // One beat quantize for a lesson; the user's back (once).
    void setQuantizeTutorialValue();
    void resetQuantizeValue();
    // A movie in the page: its still and a Play button that opens the
    // address; an address that does not answer within 5 s leaves
    // "Tutorial_02Alert01" over the player.
    void playMovie (const juce::String& movieKey);
    // Where the movie addresses begin: empty (the default) for the localised
    // "TutorialUrlHeaderMovie"; tests point it at a server of their own.
    static void setMovieAddressBase (const juce::String& base);
    void pushTikoMovieBtn();
    // A movie list page ("TutorialUrlHeaderMovieList" and `path`) in the
    // desktop's browser.
    static void dispMovieList (const juce::String& path);
    static constexpr double kMovieCheckSeconds = 5.0;
    std::shared_ptr<ui::View> webView;
    std::shared_ptr<ui::Label> retryBase;

    View* hitTest (ui::Point p) override;
    juce::String typeName() const override { return "TutorialView"; }

    int selectMenuNum = -3;
    std::optional<int> progressAllCnt, progressNowCnt, progressDetailNum;
    bool settingNextStep = false, retry = false;
    juce::var userSettingFxPadDict;
    std::shared_ptr<ui::View> menu;
    std::shared_ptr<ui::Label> titleLabel, infoLabel, progressLabel;
    std::shared_ptr<ui::Button> endBtn, nextBtn;
    std::array<std::shared_ptr<ui::Label>, kPairs> okLabels, ngLabels;
    std::shared_ptr<ui::Timer> dumpTimer;
    // Where a lesson step last put its guide (afterClose animates it).
    ui::Rect guideFrame;
    std::shared_ptr<ui::View> guideFrameView;
    // The last message panel (a failed demo load, the first run's end) and
    // its button; the viewing question's two answers.
    std::shared_ptr<ui::View> alertPanel;
    std::shared_ptr<ui::Button> alertButton;
    std::array<std::shared_ptr<ui::Button>, 2> confirmButtons;

    // Shared by every view of the process.
    struct Shared
    {
        bool passThroughActive = false, savedPassThroughActive = false;
        ui::Rect passThroughPath; // the oval inscribed in it
        bool firstPairOnlyYes = false, quantizeChanged = false, readyConnectMode = false, transitionChanged = false;
    };
    static Shared& shared();

    deck::JogMainViewController& screen;
    std::shared_ptr<Tutorialhelper> tutorialHelper;

private:
    struct CheckPage;
    void runCheck (int index);
    void observe (const juce::String& name, std::function<void (const platform::Notification&)> handler);
    void stopObserving (const juce::String& name);
    std::shared_ptr<ui::Button> makeNextBtn (ui::Rect designFrame, const juce::String& titleKey, std::function<void()> action);
    std::shared_ptr<ui::Label> makeBox (const juce::String& key, double designY, int tag);
    void restoreUserSettings();
    void teardown();
    bool entryControllerConnected() const;
    void runLessonStep (const juce::String& step);
    void createRetryBtn();
    std::shared_ptr<ui::ImageView> illustration (const char* name, ui::Rect designFrame);
    // A guide frame on `r` (remembered as guideFrame), animated when asked.
    std::shared_ptr<ui::View> targetFrame (ui::Rect r, bool animate);
    // The last target frame while it is on the page; null otherwise.
    ui::View* guideView() const;
    // Result pair n at a design-space origin, in front, showing `state`.
    void placePair (size_t n, ui::Point designOrigin, bool state);
    // An instruction box in a design frame (at least its text's height), or
    // centred at y 250 with a design width.
    std::shared_ptr<ui::Label> boxAt (const char* key, ui::Rect designFrame, double fontSize);
    std::shared_ptr<ui::Label> boxBelow (const char* key, double designWidth);
    // The loop lesson's transient views (tag 100): its target frames, or
    // everything else.
    void removeLessonViews (bool frames);
    std::shared_ptr<ui::Label> loopBox (const char* key);
    // A loop length reached: its notification and pad go, and on the screen
    // the hole and target frames.
    void loopPadDone (const char* notification, const char* pad);
    // Deck 1's eight pad-effect pads allowed or withdrawn (entry controller).
    void padFxPads (bool allow);
    // A lesson's title page; Next runs the check with the entry controller,
    // `screenNext` without it (after the mixer's reset).
    void titlePage (const char* title, const char* info, int steps, std::function<void()> screenNext);
    // Deck 1's pad-mode button of the lesson: the header and the button in
    // view, then the lesson's Ready step, or its selected step at once when
    // deck 1 is in the mode already.
    void padModeTap (const char* modeButton, bool inMode);
    void runPadModeStep (bool ready);
    // The pad-mode balloon on guideFrame (ready: the next step; else step 4
    // with the earlier balloon gone), awaiting `awaited`.
    void padModeAsk (bool ready, const char* words, double width, const char* awaited, std::function<void()> then);
    // The driver's dump armed with the targets `targets` sets; `then` on
    // "NotificationCntlCompDump".
    void awaitDump (std::function<void (Tutorialhelper&)> targets, std::function<void()> then);
    void loopMoviePage (const char* boxKey, const char* entryMovie, const char* appMovie);
    // With the entry controller: the control joins (leaves) the allow-list
    // and the map is refreshed; without it nothing.
    void allowControl (const char* name, int deckNumber);
    void withdrawControl (const char* name, int deckNumber);
    void frontControls();
    std::shared_ptr<ui::Label> centredBox (const char* key);
    void showAlertPanel (const char* key, std::function<void()> close);
    void selectMusic (const char* targetName, const char* boxKey, bool pointerRight, const char* loaded);
    // Deck 1's or 2's play page: the controller's play button allowed, or
    // the on-screen one shown through the dim.
    void playPage (int deckNumber, bool animate);
    // A one-hole dim with touch-through on `r` and a target frame; with
    // keepLoopPanel in the loop lesson the loop panel's wave area as well.
    void cutTo (ui::Rect r, bool animate, bool keepLoopPanel);
    void movieUnreachable();

    shell::CommonDefinition dimHelper;
    // The deck layout when the view opened (the lessons switch it); the end
    // puts it back.
    int layoutAtStart = 0;
    bool endDialogOpen = false;
    // This view's balloon serves the browser's tutorial step (until teardown).
    bool balloonInstalled = false;
};

} // namespace tutorial
