#pragma once

#include <juce_events/juce_events.h>

namespace djengine
{
class DjEngineIF;
class EngineJogDecks;
}

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vqxfrm
{
class EngineSession;
}
namespace shell
{
class DJMain;
}
namespace ui
{
class WindowHost;
}
class StreamingSetup;

// The application object: runs JUCE's message loop, builds the engine
// through its facade, makes the engine calls the screens will make (the
// master route, the recorder set-up, the effect units), opens the window
// with the deck screen through the application main object (DJMain) and,
// with a command script or standard input, carries out one command per line
// (without the window unless asked for; with it, both share one facade). It tears
// everything down in order when asked to quit (the quit command, the end of
// the input, SIGINT and SIGTERM), finishing a running recording first.
class DjApplication : public juce::JUCEApplicationBase
{
public:
    // What the command line chose, parsed before the application starts.
    struct Options
    {
        juce::File audioOut;                   // record the device output here instead of the sound card
        juce::String audioDevice { "default" }; // the ALSA PCM to play on; "null": the null output
        juce::File script;                     // commands from this file
        bool commandsFromStdin = false;        // commands from standard input
        bool verbose = false;
        int realtimePriority = -1;             // audio thread's SCHED_FIFO priority; -1: highest allowed; 0: none
        juce::String openUrl;                  // a URL to open once running (a log-in redirect)
        bool window = false;                   // open the window with the deck screen
        std::pair<int, int> screenSize { 1334, 750 }; // the window in points, landscape
        double scale = 1.0;                    // pixels per point
        juce::String midi { "alsa" };          // MIDI back-end: "alsa" (falls back to "loopback") or "loopback"
    };
    static void setOptions (const Options& options);
    // "WxH" with each side 100..8192; none for anything else.
    static std::optional<std::pair<int, int>> parseScreenSize (const std::string& text);
    // The application's identifier, as the open-URL rules compare it.
    static constexpr const char* bundleIdentifier = "com.brenmar.brenmardj";

    DjApplication();
    ~DjApplication() override;

    const juce::String getApplicationName() override { return "BrenmarDJ"; }
    const juce::String getApplicationVersion() override { return "0.1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }
    void suspended() override;
    void resumed() override;
    void unhandledException (const std::exception*, const juce::String&, int) override {}

private:
    // Builds the main object with the window (shown on the desktop 0.1 s
    // later) and hands it the URLs the application is asked to open.
    void openWindow (djengine::DjEngineIF& engine);
    // The MIDI back-end and the controller registry: polling on, connected
    // controllers announced; and their end.
    void startControllers();
    void stopControllers();
    // A URL from the command line or a second launch: with the window, by
    // the main object's rules (a log-in redirect counts as the in-app
    // browser's); without it, straight to the log-in handlers.
    void openUrl (const juce::String& url);

    // Chooses the audio back-end once: the WAV file named by "--audio-out",
    // else the ALSA device named by "--audio-device" (default "default"),
    // else ("null", or "default" does not open) the null output. False
    // (said on standard error) when a device the user named does not open.
    bool chooseAudioOutput();
    // What the audio goes to, for the start-up line.
    std::string outputName;

    // Polls the flag that the signal handler sets; signal handlers may not
    // touch the message loop themselves.
    class SignalWatcher;
    // Reads the command lines on its own thread and hands each to the
    // message thread.
    class CommandReader;

    std::unique_ptr<SignalWatcher> signalWatcher;
    std::unique_ptr<vqxfrm::EngineSession> session;
    std::unique_ptr<CommandReader> commandReader;
    std::unique_ptr<StreamingSetup> streamingSetup;
    std::unique_ptr<shell::DJMain> djMain;
    std::unique_ptr<ui::WindowHost> windowHost;
    class ControllerAnnouncer;
    std::unique_ptr<ControllerAnnouncer> controllerAnnouncer;
    std::unique_ptr<djengine::EngineJogDecks> jogDecks;
};
