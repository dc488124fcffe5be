/*
 * Starts the application's main object on an offline engine and checks what it sets up, and how it
 * answers opened URLs, streaming errors and suspension. Each start-up test first builds the rig,
 * which points the process-wide documents folder, settings, clock and log at test doubles, then
 * the library, then the main object, since the later ones use the earlier ones. Some work is done
 * by the time the constructor returns; the rest waits on the manual clock, so tests step it and
 * look before and after a deadline. Results are read from the objects themselves, the stored
 * settings, posted notifications and captured log lines.
 */
#include "app/EngineTestRig.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/TrackRegistration.h"
#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/browser/BrowseRootViewController.h"
#include "Source/screens/deck/DeckDJSystemNotifyMidi.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/DJMain.h"
#include "Source/screens/shell/Texts.h"
#include "Source/screens/tutorial/TutorialView.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <mutex>

using shell::DJMain;

namespace
{
// The engine on the offline device, the documents folder and the settings in
// a temporary folder, the screens' clock in manual mode, and the log lines.
struct StartUpRig
{
    // The folder member already exists when this body runs, so the redirections can point into it.
    // Build the rig before the main object, which reads the settings and creates its folders at
    // start.
    StartUpRig() : rig (256, true, true)
    {
        platform::DocumentsFolder::set (documents.get().getChildFile ("Documents").getFullPathName());
        // The settings file has to be switched before any value is written, or the end version
        // below would go into whatever settings were in force before.
        platform::UserDefaults::setStandardFile (documents.file ("defaults.json"));
        // A user who ended the tutorial once: the deck screen opens without it.
        platform::UserDefaults::standard().setObject (juce::String ("0.1.0"), "TUTORIAL_END_VER");
        // In manual mode time moves only through advance(), so a test can stop just short of a
        // deadline and then just past it.
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        // The handler captures this rig, so it must be taken out before the rig goes. The lock
        // guards the list when a line is logged on another thread while a test is counting.
        vqxfrm::LogSink::setHandler ([this] (std::string_view line) {
            const std::lock_guard<std::mutex> hold (lock);
            lines.emplace_back (line);
        });
    }
    // The body of a destructor runs before the members are destroyed, so the log handler is gone
    // before the lock and the list it uses, and the settings and documents paths are reset before
    // their temporary folder.
    ~StartUpRig()
    {
        vqxfrm::LogSink::setHandler ({});
        platform::UserDefaults::setStandardFile ({});
        platform::DocumentsFolder::set ({});
    }

    // Counts every line since the rig was built that contains the text anywhere. The count never
    // goes back, so a test that repeats an action has to compare with the count taken before it.
    int logged (const std::string& text)
    {
        const std::lock_guard<std::mutex> hold (lock);
        return (int) std::count_if (lines.begin(), lines.end(), [&] (const std::string& l) { return l.find (text) != std::string::npos; });
    }

    // Demo files: copied into "Files" unless `failing`, registered as type 8.
    void installDemoTracks (shell::ProjectLibrary& library, bool failing)
    {
        // Two callbacks: the first copies a file and returns its path, the second puts that path
        // into the database. An empty path means the copy failed, and the tests expect no
        // registration then. Both capture the rig, so the rig must outlive the library; the tests
        // declare it first.
        library.setDemoTrackInstaller (
            [this, failing] (int kind) {
                // Noted before the failure check, so a failed attempt shows in `copied` as well.
                copied.push_back (kind);
                if (failing)
                    return juce::String();
                // The kind makes the name distinct: kind 3 becomes demo3.wav. The file holds only
                // the word "demo", so it stands for a track by its path and not by any sound.
                const auto file = juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles))
                                      .getChildFile ("demo" + juce::String (kind) + ".wav");
                file.replaceWithText ("demo");
                return file.getFullPathName();
            },
            [this] (int kind, const juce::String& path) {
                registered.push_back (kind);
                // Goes into the shared database rather than into the library object, which is how
                // a later start with a new library can still find the tracks.
                db::registerFile (db::LBDBManager::sharedManager(), path, {}, 8, 30.0);
            });
    }

    // Members are destroyed in reverse order, so being first keeps the engine rig up until the
    // records and the temporary folder are gone.
    enginetest::EngineRig rig;
    testkit::TemporaryFolder documents;
    std::mutex lock;
    std::vector<std::string> lines;
    std::vector<int> copied, registered;
};

// Only the address of the library is kept, so it has to outlive the main object; the tests declare
// it earlier in the same scope. The warm-up is an empty function, so start-up has something to
// call without doing any work.
DJMain::Services servicesWith (shell::LibraryStartup& library)
{
    DJMain::Services services;
    services.library = &library;
    services.warmUpMusicLibrary = [] {};
    return services;
}
} // namespace

TEST (DJMainStartUp, TheDeckScreenIsTheRootAndTheFacadeIsWiredToIt)
{
    StartUpRig r;
    // Ten counted songs make the rating prompt due at this start. The demo track test shows the
    // limit from the other side: with nine, nothing is asked.
    platform::UserDefaults::standard().setInteger (10, DJMain::ratingCountKey);
    shell::ProjectLibrary library;
    // The installer has to be in place before the main object is built, because the copies are
    // expected with no step of the clock in between.
    r.installDemoTracks (library, false);
    DJMain main (*djengine::DjEngineIF::getInstance(), servicesWith (library));

    auto& screen = main.deckScreen();
    EXPECT_EQ (main.window()->rootViewController(), &screen);
    ASSERT_NE (main.systemFunction(), nullptr);
    EXPECT_EQ (screen.getDJSystemFunction_(), main.systemFunction());

    // The UI manager's controller elements, in order, with their decks.
    auto& manager = main.systemFunction()->getUiManager();
    juce::StringArray elements;
    // Name and device number are joined into one text, such as "Load 2", so a single comparison
    // covers the elements, their decks and their order.
    for (auto* child : manager.getChildren())
        elements.add (child->getName() + " " + juce::String (child->getDeviceNumber()));
    EXPECT_EQ (elements, (juce::StringArray { "Browse 0", "Forward 0", "Back 0", "Load 1", "Load 2", "IsolatorModeSetting 0",
                                             "@Dump 0", "BackSpinLength 0", "DemoModeSetting 0" }));

    // One callback object, to the UI manager, the UI mixer and both UI
    // players, whose target is the deck screen.
    auto* callback = &main.systemFunction()->getCallBack();
    // Addresses are compared, so a second callback object with the same behaviour would fail here.
    EXPECT_EQ (manager.getCallBack(), callback);
    ASSERT_NE (manager.getMixer(), nullptr);
    EXPECT_EQ (manager.getMixer()->getCallBack(), callback);
    for (int deck = 0; deck < 2; ++deck)
    {
        ASSERT_NE (manager.getPlayer (deck), nullptr);
        EXPECT_EQ (manager.getPlayer (deck)->getCallBack(), callback);
    }
    EXPECT_EQ (callback->getDelegate(), &screen);

    // First start: the database and "Files" folders, the four demo tracks.
    EXPECT_TRUE (juce::File (platform::DirectoryPath::directoryPath (platform::appDirDatabase)).isDirectory());
    EXPECT_TRUE (juce::File (platform::DirectoryPath::directoryPath (platform::appDirFiles)).isDirectory());
    // The clock has not moved yet, so folders, copies and registrations belong to the construction
    // itself and not to a delayed step.
    EXPECT_EQ (r.copied, (std::vector<int> { 3, 4, 5, 6 }));
    EXPECT_EQ (r.registered, (std::vector<int> { 3, 4, 5, 6 }));
    EXPECT_EQ (r.logged ("idle timer: off"), 1);

    // The window at 0.1 s, the rating prompt at 0.2 s.
    ui::Clock::shared().advance (0.09);
    EXPECT_FALSE (main.isWindowShown());
    ui::Clock::shared().advance (0.02);
    EXPECT_TRUE (main.isWindowShown());
    EXPECT_EQ (ui::Window::keyWindow(), main.window().get());
    EXPECT_EQ (r.logged ("store review"), 0);
    ui::Clock::shared().advance (0.1);
    EXPECT_EQ (r.logged ("store review"), 1);
    // The prompt sets the count back to zero, so counting begins again for the next one.
    EXPECT_EQ (platform::UserDefaults::standard().integerForKey (DJMain::ratingCountKey), 0);
}

// The tutorial opens by itself as the deck screen first shows, on its start
// page, while it was never ended (no end version, or an empty one); a user
// who ended it once starts without it.
TEST (DJMainStartUp, TheTutorialOpensAtTheFirstShowingUntilItWasEnded)
{
    // A null pointer stands for a key that is absent, which differs from a key holding an empty
    // text; both must open the tutorial.
    for (const auto& [stored, opens] : { std::pair<const char*, bool> { nullptr, true }, { "", true }, { "0.1.0", false } })
    {
        SCOPED_TRACE (stored == nullptr ? "no end version" : stored);
        // A new rig for each case gives it its own settings file and an empty log, so the count of
        // one opening below is not a running total.
        StartUpRig r;
        // The rig itself stores an end version, so the first case has to remove the key and not
        // merely leave it alone.
        if (stored == nullptr)
            platform::UserDefaults::standard().removeObjectForKey ("TUTORIAL_END_VER");
        else
            platform::UserDefaults::standard().setObject (juce::String (stored), "TUTORIAL_END_VER");
        shell::ProjectLibrary library;
        r.installDemoTracks (library, true);
        DJMain main (*djengine::DjEngineIF::getInstance(), servicesWith (library));
        auto& screen = main.deckScreen();
        // Building the main object must not open the tutorial; it waits for the window, which
        // shows during the next step of the clock.
        EXPECT_EQ (screen.tutorialView_, nullptr);
        ui::Clock::shared().advance (0.11);
        ASSERT_TRUE (main.isWindowShown());
        // The result may be null here, since that is what the case with an end version expects. It
        // is only required after that case has left the loop.
        auto tutorial = std::dynamic_pointer_cast<tutorial::TutorialView> (screen.tutorialView_);
        EXPECT_EQ (r.logged ("tutorial: opened at first start"), opens ? 1 : 0);
        if (! opens)
        {
            EXPECT_EQ (screen.tutorialView_, nullptr);
            continue;
        }
        ASSERT_NE (tutorial, nullptr);
        EXPECT_EQ (tutorial->superview(), screen.view().get());
        EXPECT_EQ (tutorial->selectMenuNum, -3);
        // Ended by a controller change: unrecorded, still a first run.
        tutorial->TutorialEnd (true);
        EXPECT_EQ (screen.tutorialView_, nullptr);
        EXPECT_TRUE (tutorial::TutorialView::firstStart());
    }
}

// The controller's browse knob opens the library browser for the deck of
// the player that turned it.
TEST (DJMainStartUp, TheControllersBrowseKnobOpensTheBrowserForItsDeck)
{
    StartUpRig r;
    shell::ProjectLibrary library;
    r.installDemoTracks (library, false);
    DJMain main (*djengine::DjEngineIF::getInstance(), servicesWith (library));
    auto& screen = main.deckScreen();
    // Past the 0.1 s at which the window is shown, so the deck screen is up before it has to
    // present a browser.
    ui::Clock::shared().advance (0.2);
    deck::DeckDJSystemNotifyMidi::notifyMidiNote (screen, 0, true, 1);
    auto* root = dynamic_cast<browser::BrowseRootViewController*> (screen.BrowseMain_.get());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (screen.presentedViewController(), root);
    EXPECT_EQ (root->deckNumber, 2);
    EXPECT_TRUE (root->triggerFromDevice);
    // The deck screen is shared and outlives this test, so the browser is both dismissed and
    // released, or a later test would find it still there.
    screen.dismiss (false, {});
    screen.BrowseMain_ = nullptr;
}

// The start-up lays the output out for the device at hand, even when it
// was opened before with another layout: a controller's sound card gets
// 48 kHz, the master on outputs 0/1 and the headphones on 2/3.
TEST (DJMainStartUp, TheOutputIsLaidOutForTheSoundCardAtStart)
{
    StartUpRig r;
    shell::ProjectLibrary library;
    r.installDemoTracks (library, false);
    auto* system = djengine::DjEngineIF::getInstance()->getSystem();
    auto* device = dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (system->getDeviceManager()->getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    platform::AudioSessionRouteDescription usb;
    usb.outputs.push_back (platform::ScriptedAudioSession::outputPort ("KZT-410", platform::AudioSessionPortType::usbAudio, 4));
    // Both rates are on offer, so the 48 kHz expected below is a choice made by the start-up and
    // not the only one possible.
    r.rig.audioSession().setHardwareSampleRates ({ 44100.0, 48000.0 });
    r.rig.audioSession().setRoute (usb);
    device->handleRouteChangeReason (platform::routeChangeNewDeviceAvailable); // nobody lays it out yet
    // Clears the headphone pair, so finding 2 and 3 afterwards proves that the start-up assigned
    // them.
    system->setHeadphoneChannels (-1, -1);

    DJMain main (*djengine::DjEngineIF::getInstance(), servicesWith (library));
    auto& manager = main.systemFunction()->getUiManager();
    EXPECT_EQ (manager.getExternalPortName(), "KZT-410");
    EXPECT_EQ (manager.getOutputRouting().size(), 4u);
    // Asked for again because the layout may have changed the device; the checks do not rest on
    // the pointer taken before the start.
    device = dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (system->getDeviceManager()->getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getCurrentSampleRate(), 48000.0);
    // Four active channels are two stereo pairs, the master on 0 and 1 and the headphones on 2 and
    // 3.
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 4);
    EXPECT_EQ (system->getRouting().masterLeft[0], 0);
    EXPECT_EQ (system->getRouting().masterRight[0], 1);
    EXPECT_EQ (system->getRouting().headphoneLeft, 2);
    EXPECT_EQ (system->getRouting().headphoneRight, 3);
}

// Three starts share one rig, and so one database and one settings file, while each block has its
// own library and main object. The blocks depend on each other and must keep their order.
TEST (DJMainStartUp, DemoTracksComeOnlyWhileTheLibraryHasNone)
{
    StartUpRig r;
    // One short of the ten that bring up the rating prompt.
    platform::UserDefaults::standard().setInteger (9, DJMain::ratingCountKey);
    {
        // Every copy fails: nothing is registered, so the next start tries again.
        shell::ProjectLibrary library;
        r.installDemoTracks (library, true);
        DJMain main (*djengine::DjEngineIF::getInstance(), servicesWith (library));
        ui::Clock::shared().advance (0.3);
        EXPECT_EQ (r.copied, (std::vector<int> { 3, 4, 5, 6 }));
        EXPECT_TRUE (r.registered.empty());
        EXPECT_EQ (r.logged ("store review"), 0);
        EXPECT_EQ (platform::UserDefaults::standard().integerForKey (DJMain::ratingCountKey), 9);
        // Raises the stored count from 9 to 10 after this start has made its check, so the prompt
        // falls to the next start.
        DJMain::countSongForRating();
    }
    {
        shell::ProjectLibrary library;
        r.installDemoTracks (library, false);
        // Still holds the four attempts of the failed start. `registered` needs no clearing, as
        // nothing got that far.
        r.copied.clear();
        DJMain main (*djengine::DjEngineIF::getInstance(), servicesWith (library));
        EXPECT_EQ (r.copied, (std::vector<int> { 3, 4, 5, 6 }));
        EXPECT_EQ (r.registered, (std::vector<int> { 3, 4, 5, 6 }));
        EXPECT_EQ (library.demoTrackLocations().size(), 4);
        ui::Clock::shared().advance (0.3);
        EXPECT_EQ (r.logged ("store review"), 1); // the tenth load was counted
    }
    {
        shell::ProjectLibrary library;
        r.installDemoTracks (library, false);
        r.copied.clear();
        DJMain main (*djengine::DjEngineIF::getInstance(), servicesWith (library));
        // The tracks registered by the second start are found, so not even a copy is tried.
        EXPECT_TRUE (r.copied.empty());
        EXPECT_EQ (library.demoTrackLocations().size(), 4);
    }
}

TEST (DJMainStartUp, OpenedUrlsAndStreamingErrors)
{
    StartUpRig r;
    shell::ProjectLibrary library;
    DJMain main (*djengine::DjEngineIF::getInstance(), servicesWith (library));
    // Runs past the window and the rating prompt, so nothing left over from the start fires during
    // the checks below.
    ui::Clock::shared().advance (0.3);

    std::vector<juce::NamedValueSet> redirects;
    // Only its address matters: it identifies the registrations, so one removeObserver call can
    // take them out.
    int observer = 0;
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (&observer, "BrowseNotificationOAuthRedirect", nullptr,
                        [&] (const platform::Notification& n) { redirects.push_back (n.userInfo); });
    const juce::String own = "com.brenmar.brenmardj";
    const juce::String redirect = "wsyi-z5rgt9nj://soundcloud.com/callback?code=1";
    struct Row
    {
        juce::String url, source;
        int redirects, sharedFiles;
    };
    // A redirect is passed on only from the in-app browser or from the application itself. The
    // same URL from elsewhere counts as a shared file, while another scheme from the in-app
    // browser and an empty URL lead to nothing.
    const Row rows[] = {
        { redirect, DJMain::inAppBrowserSource, 1, 0 },
        { redirect, own, 1, 0 },
        { redirect, "org.example.other", 0, 1 },          // an unknown application: a shared file
        { redirect, {}, 0, 1 },                            // no source: a shared file
        { "https://example.com/x", DJMain::inAppBrowserSource, 0, 0 }, // another scheme from the web log-in
        { {}, "org.example.other", 0, 0 },
    };
    for (const auto& row : rows)
    {
        redirects.clear();
        // The log keeps growing over the rows, so each row is judged by the difference.
        const auto filesBefore = r.logged ("shared file: ");
        main.openURL (row.url, row.source, own);
        EXPECT_EQ ((int) redirects.size(), row.redirects) << row.url << " from " << row.source;
        EXPECT_EQ (r.logged ("shared file: ") - filesBefore, row.sharedFiles) << row.url << " from " << row.source;
        if (! redirects.empty())
        {
            EXPECT_EQ (redirects[0]["url"].toString(), row.url);
            EXPECT_EQ (redirects[0]["source"].toString(), row.source);
        }
    }
    // The callback refers to local variables by reference, so it has to be removed before they go
    // out of scope.
    centre.removeObserver (&observer);

    // A shared file brought the browser up over the deck screen.
    auto& screen = main.deckScreen();
    ASSERT_NE (screen.BrowseMain_, nullptr);
    EXPECT_EQ (screen.presentedViewController(), screen.BrowseMain_.get());
    // Leaves nothing presented, which the checks for a missing alert below rely on.
    screen.dismiss (false);

    // A Beatport error text gets the inquiry button; any other only OK.
    for (const auto& [text, buttons] : { std::pair<juce::String, juce::StringArray> { shell::Texts::get ("Caution_BeatportServerError"),
                                                                                      { shell::Texts::get ("Settings_Inquiry"), "OK" } },
                                         std::pair<juce::String, juce::StringArray> { "Something else", { "OK" } } })
    {
        juce::NamedValueSet info;
        info.set ("StreamingUserInfoKeyErrorString", text);
        centre.post ("StreamingNotificationDidDownloadErrorOccured", nullptr, info);
        // The alert is delayed: still absent after 0.4 s and there after 0.6 s, so the delay lies
        // between the two.
        ui::Clock::shared().advance (0.4);
        EXPECT_EQ (screen.presentedViewController(), nullptr);
        ui::Clock::shared().advance (0.2);
        auto* alert = dynamic_cast<ui::AlertController*> (screen.presentedViewController());
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->message, text);
        juce::StringArray titles;
        for (const auto& action : alert->actions())
            titles.add (action.title);
        EXPECT_EQ (titles, buttons);
        // Clears the way for the next text, whose first check expects no presented screen.
        screen.dismiss (false);
    }
    centre.post ("StreamingNotificationDidDownloadErrorOccured"); // no user info: nothing
    // Well beyond the 0.6 s by which an alert would have come, so its absence is not just the
    // delay.
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (screen.presentedViewController(), nullptr);

    int suspendedPosts = 0, resumedPosts = 0;
    centre.addObserver (&observer, "DJMainNotificationSuspendedApp", nullptr, [&] (const platform::Notification&) { ++suspendedPosts; });
    centre.addObserver (&observer, "DJMainNotificationResumedApp", nullptr, [&] (const platform::Notification&) { ++resumedPosts; });
    main.suspended();
    main.resumed();
    centre.removeObserver (&observer);
    EXPECT_EQ (suspendedPosts, 1);
    EXPECT_EQ (resumedPosts, 1);
    EXPECT_EQ (r.logged ("idle timer: on"), 1);
}

TEST (DJMain, VersionNumbersFromText)
{
    // Two or three parts give major * 10000 + minor * 100 + patch, a missing patch being 0: 7.1.5
    // is 70000 + 100 + 5 = 70105. A fourth part shifts that by another hundred: 70105 * 100 + 2 =
    // 7010502. A part that is no number counts as 0, so "x.2" is 200, and a text without a second
    // part gives 0.
    const std::pair<const char*, int> rows[] = { { "7", 0 },         { "7.1", 70100 },     { "7.1.5", 70105 },
                                                 { "7.1.5.2", 7010502 }, { "16.2", 160200 }, { "16.2.1", 160201 },
                                                 { "1.2.3.4", 1020304 }, { "x.2", 200 },     { "", 0 } };
    for (const auto& [text, number] : rows)
        EXPECT_EQ (DJMain::versionNumberFromString (text), number) << text;
}
