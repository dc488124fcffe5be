#pragma once

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Window.h"

#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace djengine
{
class DjEngineIF;
}

namespace djplay
{
class DJSystemFunction;
}

namespace deck
{
class JogMainViewController;
}

namespace settings
{
class InformationView;
}

namespace shell
{

class RemoteControllerCenter;

// What the start-up asks of the track library. ProjectLibrary is the one
// the application uses; tests may drive the same steps over a library of
// their own.
class LibraryStartup
{
public:
    virtual ~LibraryStartup() = default;

    // The database facade exists (its thread not started).
    virtual void prepareDatabase() = 0;
    // Whether the first-start steps ran in this process.
    virtual bool isStarted() = 0;
    virtual void setStarted() = 0;
    // Opens the library databases (their folder exists).
    virtual void openLibrary() = 0;
    virtual void startDatabaseThread() = 0;
    // The stored locations of the library's demo tracks (audio type 8).
    virtual juce::StringArray demoTrackLocations() = 0;
    // Copies the bundle's demo file of that kind (3 to 6) into the "Files"
    // folder: its new path, or empty when the copy failed.
    virtual juce::String copyDemoTrackFile (int kind) = 0;
    virtual void registerDemoTrack (int kind, const juce::String& path) = 0;
    // Asks the database thread to analyse the next waiting track.
    virtual void resumeAnalysis() = 0;
};

// The application's library at start-up: the library databases of the
// documents folder and the demo tracks of the resources folder (copied and
// registered by db::DemoTracks unless setDemoTrackInstaller puts other steps
// in their place), with the process's database facade and its thread.
class ProjectLibrary : public LibraryStartup
{
public:
    using Copier = std::function<juce::String (int kind)>;
    using Registrar = std::function<void (int kind, const juce::String& path)>;
    void setDemoTrackInstaller (Copier copier, Registrar registrar);

    // The database facade is made on first use (startDatabaseThread).
    void prepareDatabase() override {}
    bool isStarted() override { return started; }
    void setStarted() override { started = true; }
    void openLibrary() override;
    void startDatabaseThread() override;
    juce::StringArray demoTrackLocations() override;
    juce::String copyDemoTrackFile (int kind) override;
    void registerDemoTrack (int kind, const juce::String& path) override;
    void resumeAnalysis() override;

private:
    bool started = false;
    Copier copier;
    Registrar registrar;
};

// The application's main object on the screen side: builds the one window
// with the deck screen as its root, creates the engine facade (with its UI
// manager and callback object) and wires it to the deck screen, prepares the
// library folders and the demo tracks at first start, shows the window
// 0.1 s after start-up and checks the rating prompt 0.2 s after it (on the
// screens' clock), and answers the application's life-cycle events.
//
// It links the deck screen to the shell's services above it: the media
// remote-control centre (the now-playing deck) and the usage counters,
// started here (the counter file, the start-up event, the weekly send in
// the background) and stopped at its end.
//
// The store review, the idle timer and the music-library warm-up are the
// platform's services: the first two are written to the log, the warm-up
// scans the music folder in the background.
//
// Threads: the main thread only. The facade is deleted by
// releaseSystemFunction (or the destructor), before the engine goes.
class DJMain
{
public:
    // Redirects from the web log-in count as the in-app browser's.
    static constexpr const char* inAppBrowserSource = "com.apple.SafariViewService";
    static constexpr const char* redirectScheme = "wsyi-z5rgt9nj";
    static constexpr const char* ratingCountKey = "kDJSongLoadRatingCount";
    static constexpr double windowDelay = 0.1;
    static constexpr double ratingDelay = 0.2;
    static constexpr double errorAlertDelay = 0.5;
    // How long going to the background waits for the analysis workers to stop.
    static constexpr int suspendWaitMs = 2000;

    struct Services
    {
        LibraryStartup* library = nullptr; // null: a ProjectLibrary of its own
        // Shows the window on the display once it is made key (none: headless).
        std::function<void (const std::shared_ptr<ui::Window>&)> showWindow;
        // The music-library warm-up (default: the music folder's background scan).
        std::function<void()> warmUpMusicLibrary;
    };

    // The window takes the main screen's bounds and scale (ui::Screen).
    DJMain (djengine::DjEngineIF& engine, Services services);
    explicit DJMain (djengine::DjEngineIF& engine);
    ~DJMain();

    DJMain (const DJMain&) = delete;
    DJMain& operator= (const DJMain&) = delete;

    const std::shared_ptr<ui::Window>& window() const { return windowPtr; }
    deck::JogMainViewController& deckScreen() const { return *screen; }
    // Null after releaseSystemFunction.
    djplay::DJSystemFunction* systemFunction() const { return facade.get(); }
    // The UI players leave the decks and the facade goes (before the engine).
    void releaseSystemFunction();

    // Makes the window key and visible.
    void windowMake();
    bool isWindowShown() const { return shown; }

    void suspended();
    void resumed();
    void MemoryWarningReceived() {}
    void openURL (const juce::String& url, const juce::String& sourceApplication, const juce::String& ownAppName);
    void handleEventsForBackgroundURLSession (const juce::String&) {}
    bool getSupportedOrientation() const;
    void showRatingDialog();
    void notoficationStreamError (const platform::Notification& notification);

    // One more track load towards the rating prompt.
    static void countSongForRating();
    // "a.b[.c[.d]]" as a × 10000 + b × 100 (+ c), times 100 plus d with four
    // parts; 0 with fewer than two parts; a part that is no number reads 0.
    static int versionNumberFromString (const juce::String& version);

    // The media remote commands' link to the decks.
    RemoteControllerCenter& remoteControlCenter() const { return *remoteCenter; }

private:
    void installFirstStart();

    Services services;
    std::unique_ptr<ProjectLibrary> ownLibrary;
    LibraryStartup* library = nullptr;
    std::shared_ptr<ui::Window> windowPtr;
    std::shared_ptr<deck::JogMainViewController> screen;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::unique_ptr<RemoteControllerCenter> remoteCenter;
    // The questionnaire guidance over the deck screen (fetched at start).
    std::shared_ptr<settings::InformationView> infoView;
    std::future<void> analysisStop;
    // Lets a hand-off to the main thread find out that this object went.
    std::shared_ptr<bool> aliveToken = std::make_shared<bool> (true);
    int windowCall = 0, ratingCall = 0;
    std::vector<int> errorAlertCalls;
    bool shown = false;
};

} // namespace shell
