/*
 * Runs the DJ program as a JUCE application: it picks the audio output, brings up the engine,
 * library, optional window and controllers, and takes them down again in a fixed order. Settings
 * are stored statically before start-up and read from there throughout. Commands from a script or
 * standard input are read on a thread of their own, but executed on the message thread through an
 * engine session, whose replies go to standard output. Ctrl-C, the quit command and the end of the
 * commands all lead to the same JUCE quit, after which shutdown releases whatever start-up managed
 * to create.
 */
#include "DjApplication.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/EngineJogDecks.h"
#include "Source/DJSystemFunction/Script/EngineSession.h"

#include "Source/engine/StreamingSetup.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/ApplicationNotifications.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/RealtimeScheduling.h"
#include "Source/Platform/MediaLibrary/MediaTagReader.h"
#include "Source/Platform/Midi/MidiBackend.h"
#include "Source/Platform/SystemVolume/AlsaSystemVolume.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/WindowHost.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceServer.h"
#include "Source/recording/GainAdjustableRecorderUnit.h"
#include "Source/screens/deck/AutoMixManager.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/DJMain.h"

#include <algorithm>
#include <alsa/asoundlib.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <csignal>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace
{
// The last signal received, 0 for none. The handler does no more than store here, since very
// little is allowed inside a signal handler; SignalWatcher picks the value up on the message
// thread.
std::atomic<int> pendingSignal { 0 };

extern "C" void onTerminationSignal (int signal) { pendingSignal.store (signal); }

// Has the signature alsa-lib expects of an error handler and drops the message, where the
// library's own handler would print it to standard error.
extern "C" void quietAlsaErrors (const char*, int, const char*, int, const char*, ...) {}

// A function-local static is built on first use, so the options can be set before the application
// object exists.
DjApplication::Options& chosenOptions()
{
    static DjApplication::Options options;
    return options;
}

// Shared by the message thread and the command reader, which both print; without it their lines
// could mix.
std::mutex& outputLock()
{
    static std::mutex lock;
    return lock;
}

// std::endl flushes, so a program reading the output through a pipe gets the line at once.
void say (const std::string& line)
{
    const std::lock_guard<std::mutex> guard (outputLock());
    std::cout << line << std::endl;
}

// Text of nothing but white space gives an empty string. Otherwise the last search must find
// something too: "  wait 5\r" has its first kept character at 2 and its last at 7, so 6 characters
// remain, "wait 5".
std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr (first, text.find_last_not_of (" \t\r\n") - first + 1);
}
} // namespace

// Turns SIGINT and SIGTERM into a normal quit. The JUCE timer calls back on the message thread,
// where quitting is allowed, within about 50 ms of the signal if that thread is free.
class DjApplication::SignalWatcher : private juce::Timer
{
public:
    SignalWatcher()
    {
        std::signal (SIGINT, onTerminationSignal);
        std::signal (SIGTERM, onTerminationSignal);
        startTimer (50);
    }

    ~SignalWatcher() override
    {
        // After this the default handling is back, so a further Ctrl-C ends the process at once,
        // without a shutdown.
        stopTimer();
        std::signal (SIGINT, SIG_DFL);
        std::signal (SIGTERM, SIG_DFL);
    }

private:
    void timerCallback() override
    {
        // The exchange takes the signal and clears it in one step. Several signals between two
        // ticks count as one quit.
        if (pendingSignal.exchange (0) != 0)
            juce::JUCEApplicationBase::quit();
    }
};

//==============================================================================
class DjApplication::CommandReader : public juce::Thread
{
public:
    // Standard input wins over a script when both are chosen. A script is read whole here, before
    // the thread starts; one that cannot be read gives no lines, so the run goes straight to its
    // ending.
    CommandReader (vqxfrm::EngineSession& s, const Options& options)
        : juce::Thread ("Commands"), session (s), fromStdin (options.commandsFromStdin)
    {
        if (! fromStdin)
            scriptLines.addLines (options.script.loadFileAsString());
    }

    // Stops the thread before the members it uses are destroyed. Its waits look at the exit flag
    // at least about every 100 ms, well inside the 5 s limit.
    ~CommandReader() override { stopThread (5000); }

    void run() override
    {
        // One command at a time: the next line is not fetched until the reply to the current one
        // has been printed.
        for (std::string line; ! threadShouldExit() && nextLine (line);)
        {
            line = trimmed (line);
            if (line.empty() || line[0] == '#')
                continue;
            // Leaves the loop for the same ending as running out of commands, so a recording is
            // finished here too.
            if (line == "quit")
                break;
            // Matches the whole word: "wait" and "wait 500" are handled here, while "waiting" goes
            // on to the session as a command.
            if (line.rfind ("wait", 0) == 0 && (line.size() == 4 || line[4] == ' ' || line[4] == '\t'))
            {
                // Waits on this thread, so the message thread goes on serving the window and the
                // controllers meanwhile.
                say (waitFor (trimmed (line.substr (4))));
                continue;
            }
            std::string reply;
            // The first reply may not be the last one: settle can replace it before it is printed.
            if (! onMessageThread ([&] { reply = session.execute (line); }) || ! settle (reply))
                return; // the application is closing
            say (reply);
        }
        // Covers an exit asked for between two commands. Shutdown then finishes the recording
        // itself.
        if (threadShouldExit())
            return;
        // The end of the commands: finish a recording, then the application.
        onMessageThread ([this] {
            if (const auto reply = session.finishRecording(); ! reply.empty())
                say (reply);
            // Set before the quit is requested, so whoever sees the quit coming can already read
            // it.
            finished = true;
            juce::JUCEApplicationBase::quit();
        });
    }

    // Whether the reader already finished the recording and asked to quit.
    bool hasFinished() const noexcept { return finished.load(); }

private:
    // Waits are counted at 44100 frames a second: "wait 250" becomes 250 × 44.1 = 11025 frames.
    static constexpr double kFramesPerMs = 44.1;

    // Gives the next line without its newline, or false when there are no more or the thread has
    // to exit.
    bool nextLine (std::string& line)
    {
        if (! fromStdin)
        {
            if (next >= scriptLines.size())
                return false;
            line = scriptLines[next++].toStdString();
            return true;
        }
        // Standard input, polled so that a quit is never kept waiting.
        line.clear();
        for (;;)
        {
            // Buffered text is searched before reading more, because one read can bring several
            // lines: "a\nb\nc" gives "a" and then "b" with no further read, and "c" stays until
            // its newline or the end of input.
            if (const auto end = pending.find ('\n'); end != std::string::npos)
            {
                line = pending.substr (0, end);
                pending.erase (0, end + 1);
                return true;
            }
            if (inputEnded)
            {
                if (pending.empty())
                    return false;
                // A last line without a newline still counts. The line was cleared above, so the
                // swap empties the buffer and the next call returns false.
                line.swap (pending);
                return true;
            }
            if (threadShouldExit())
                return false;
            pollfd input { STDIN_FILENO, POLLIN, 0 };
            // A timeout and an error both go round again, which brings the loop back to the exit
            // check.
            if (::poll (&input, 1, 100) <= 0)
                continue;
            char buffer[4096];
            // 0 means the end of input and a negative count an error; both stop the reading, and
            // what is already buffered is still delivered.
            const auto count = ::read (STDIN_FILENO, buffer, sizeof (buffer));
            if (count <= 0)
                inputEnded = true;
            else
                pending.append (buffer, (size_t) count);
        }
    }

    // Runs `call` on the message thread and waits for it; false when the
    // application closes first.
    template <typename Call>
    bool onMessageThread (Call&& call)
    {
        // The event and the callable are shared with the queued message, so they outlive this call
        // if it returns early.
        auto done = std::make_shared<juce::WaitableEvent>();
        auto callable = std::make_shared<std::function<void()>> (std::forward<Call> (call));
        juce::MessageManager::callAsync ([done, callable] {
            (*callable)();
            done->signal();
        });
        // Waits in 50 ms slices instead of without limit: during shutdown the message thread waits
        // for this thread and would not get to the queued call.
        while (! done->wait (50))
            if (threadShouldExit())
                return false;
        return true;
    }

    // Waits for `ms` of rendered audio (the device renders at its own pace).
    std::string waitFor (const std::string& argument)
    {
        double ms = 0.0;
        char* end = nullptr;
        ms = std::strtod (argument.c_str(), &end);
        // The number must take up the whole argument, so "5x" is refused. Writing the test as not
        // (ms >= 0) also turns away NaN, which strtod accepts. The upper limit is one hour.
        if (argument.empty() || end != argument.c_str() + argument.size() || ! (ms >= 0.0) || ms > 3.6e6)
            return "error: usage: wait MS";
        // A busy machine renders slowly; only a device that stops rendering
        // for 10 s ends the wait.
        const auto target = session.getRenderedFrames() + (std::int64_t) std::llround (ms * kFramesPerMs);
        auto lastFrames = session.getRenderedFrames();
        // A deadline for progress, not for the whole wait: it moves forward whenever the frame
        // count has changed.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        for (std::int64_t frames; (frames = session.getRenderedFrames()) < target;)
        {
            if (threadShouldExit())
                return "error: the application is closing";
            if (frames != lastFrames)
            {
                lastFrames = frames;
                giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            }
            else if (std::chrono::steady_clock::now() > giveUp)
                return "error: the device stopped rendering";
            juce::Thread::sleep (2);
        }
        return "ok waited " + argument + " ms";
    }

    // Waits until the command is in force (the session says when) and
    // takes its final reply; false when the application closes first.
    bool settle (std::string& reply)
    {
        // Asks again about every millisecond. The sleep between two questions leaves the message
        // thread free to do the work the command is waiting for.
        for (bool done = false;;)
        {
            if (! onMessageThread ([&] { done = session.settle (reply); }))
                return false;
            if (done)
                return true;
            juce::Thread::sleep (1);
        }
    }

    // Not owned: the application must destroy the reader before the session, as shutdown does.
    vqxfrm::EngineSession& session;
    const bool fromStdin;
    juce::StringArray scriptLines;
    int next = 0;
    // Bytes read from standard input that have not yet been handed out as a line.
    std::string pending;
    bool inputEnded = false;
    std::atomic<bool> finished { false };
};

//==============================================================================
// Says which controllers come and go.
class DjApplication::ControllerAnnouncer : public djplay::DeviceManager::Listener
{
public:
    void deviceConnected (const juce::String& name) override { say ("Controller connected: " + name.toStdString()); }
    void deviceDisconnected (const juce::String& name) override
    {
        say ("Controller disconnected: " + name.toStdString());
    }
    void otherDeviceDetected (const juce::String& name) override
    {
        say ("Controller not connected (another one is): " + name.toStdString());
    }
};

//==============================================================================
DjApplication::DjApplication() = default;
// Defined here, below the nested classes, because deleting an object through std::unique_ptr needs
// its complete type.
DjApplication::~DjApplication() = default;

// Takes a copy. Call it before initialise, which acts on the options once.
void DjApplication::setOptions (const Options& options)
{
    chosenOptions() = options;
}

// Accepts digits, one x, digits: "1280x800" splits at 4 into 1280 and 800. A side may have at most
// five digits, which keeps std::stoi within int, and must then lie between 100 and 8192. Signs,
// spaces and a capital X are refused.
std::optional<std::pair<int, int>> DjApplication::parseScreenSize (const std::string& text)
{
    const auto separator = text.find ('x');
    if (separator == std::string::npos || separator == 0 || separator + 1 >= text.size()
        || text.find_first_not_of ("0123456789x") != std::string::npos || text.find ('x', separator + 1) != std::string::npos
        || separator > 5 || text.size() - separator - 1 > 5)
        return std::nullopt;
    const int width = std::stoi (text.substr (0, separator));
    const int height = std::stoi (text.substr (separator + 1));
    if (width < 100 || height < 100 || width > 8192 || height > 8192)
        return std::nullopt;
    return std::make_pair (width, height);
}

// Sets the main screen's size and scale, then creates the shell. The shell hands its window back
// through showWindow, which puts it into a desktop host.
void DjApplication::openWindow (djengine::DjEngineIF& engine)
{
    const auto& options = chosenOptions();
    ui::Screen::setMain ({ 0.0, 0.0, (double) options.screenSize.first, (double) options.screenSize.second }, options.scale);
    shell::DJMain::Services services;
    services.showWindow = [this] (const std::shared_ptr<ui::Window>& window) {
        windowHost = std::make_unique<ui::WindowHost> (window);
        // With --verbose a diagnostic line for each frame the window drew, so
        // a test can wait for frames instead of waiting a while, with the
        // CPU time its paint took and the artwork reads the main thread made
        // since the frame before, which held this one up (for the paint
        // benchmarks).
        if (chosenOptions().verbose)
            windowHost->onFrameDrawn = [host = windowHost.get(), reads = platform::MediaTagReader::messageThreadArtworkReads()] (int frame) mutable {
                // The captured count lives on from frame to frame, hence the mutable lambda. The
                // exchange stores the new total and yields the old one: going from 7 to 10 reports
                // 3 reads.
                const auto now = platform::MediaTagReader::messageThreadArtworkReads();
                const auto waited = now - std::exchange (reads, now);
                vqxfrm::LogSink::write ("Window drawn: frame " + std::to_string (frame) + ", " + std::to_string (host->getWidth())
                                        + " x " + std::to_string (host->getHeight()) + " pixels, paint "
                                        + juce::String (host->drawnFrameCpuMs(), 2).toStdString() + " ms CPU"
                                        + (waited > 0 ? ", after " + std::to_string (waited) + " artwork reads on the main thread" : std::string()));
            };
        if (chosenOptions().verbose)
            windowHost->onTouchHandled = [] (bool began, ui::Point where) {
                vqxfrm::LogSink::write (std::string ("Window touch ") + (began ? "began" : "ended") + " at "
                                        + std::to_string (juce::roundToInt (where.x)) + ", " + std::to_string (juce::roundToInt (where.y)));
            };
        // Comes after the callbacks are set, so the first frame is reported too.
        windowHost->showOnDesktop();
        say ("Window open: " + std::to_string (chosenOptions().screenSize.first) + " x "
             + std::to_string (chosenOptions().screenSize.second) + " points at scale "
             + juce::String (chosenOptions().scale, 2).toStdString() + ".");
    };
    djMain = std::make_unique<shell::DJMain> (engine, services);
}

// Without a shell, as in a run with no window, the URL goes straight to the streaming setup.
void DjApplication::openUrl (const juce::String& url)
{
    if (djMain == nullptr)
    {
        StreamingSetup::openUrl (url);
        return;
    }
    // Looks just at the part before the first colon, so a redirect scheme appearing later in the
    // URL does not count. A match is passed on as coming from the in-app browser.
    const bool redirect = url.upToFirstOccurrenceOf (":", false, false).contains (shell::DJMain::redirectScheme);
    djMain->openURL (url, redirect ? juce::String (shell::DJMain::inAppBrowserSource) : juce::String ("command line"),
                     bundleIdentifier);
}

// Tries a WAV file first, then the null output, then ALSA. False means that a device the user
// named did not open, and the caller ends the program. On success outputName holds the text for
// the start-up message.
bool DjApplication::chooseAudioOutput()
{
    const auto& options = chosenOptions();
    if (options.audioOut != juce::File())
    {
        // Checked before the WAV output is set up, while the answer still tells whether an older
        // file was there.
        const bool replaces = options.audioOut.existsAsFile();
        platform::AudioPlatform::useWavFile (options.audioOut);
        outputName = "the WAV file " + options.audioOut.getFullPathName().toStdString();
        say ("Audio goes to " + options.audioOut.getFullPathName().toStdString()
             + (replaces ? " (replacing the file that was there)" : ""));
        return true;
    }
    if (options.audioDevice == "null")
    {
        platform::AudioPlatform::useNullOutput();
        outputName = "the null output";
        say ("Audio goes to the null output.");
        return true;
    }

    // alsa-lib's own messages about devices it cannot open only with --verbose.
    if (! options.verbose)
        snd_lib_error_set_handler (&quietAlsaErrors);
    juce::String whyNot;
    if (platform::AudioPlatform::useAlsa (options.audioDevice, &whyNot))
    {
        outputName = "the ALSA device \"" + options.audioDevice.toStdString() + "\"";
        // The system volume is the playback volume of the device's card
        // ("hw:N" of "hw:N,M" or "plughw:N,M", else the default mixer).
        const auto& device = options.audioDevice;
        // For "plughw:1,0" the text after the colon is "1,0" and the part before the comma "1",
        // giving "hw:1". A name with neither prefix gives "default".
        const auto card = device.startsWith ("hw:") || device.startsWith ("plughw:")
                              ? "hw:" + device.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (",", false, false)
                              : juce::String ("default");
        // A missing mixer is not a failure: audio still plays, and the reason is printed with
        // --verbose.
        juce::String noMixer;
        if (auto volume = platform::AlsaSystemVolume::create (card, &noMixer))
            platform::SystemVolume::shared().install (volume);
        else if (options.verbose)
            say ("No system volume to watch: " + noMixer.toStdString());
        return true;
    }
    // A device the user named must open; the default may fall back.
    if (options.audioDevice != "default")
    {
        std::cerr << "brenmardj: " << whyNot << std::endl;
        return false;
    }
    platform::AudioPlatform::useNullOutput();
    outputName = "the null output";
    say (whyNot.toStdString() + "; audio goes to the null output (--audio-out FILE.wav records it).");
    return true;
}

// The MIDI backend is put in place before the device registry starts, and polling is switched on
// last, when the announcer is already listening.
void DjApplication::startControllers()
{
    juce::String message;
    platform::MidiBackend::set (platform::MidiBackend::create (chosenOptions().midi, message));
    if (message.isNotEmpty())
        say (message.toStdString());
    say (platform::MidiBackend::get().getKind() == "alsa" ? "MIDI: the ALSA sequencer"
                                                          : "MIDI: the in-process loopback (vctl NAME)");
    // The jog chains of the controllers that connect move these decks.
    if (auto* engine = djengine::DjEngineIF::getInstance(); engine != nullptr && engine->getSystem() != nullptr)
        jogDecks = std::make_unique<djengine::EngineJogDecks> (*engine->getSystem());
    auto& registry = djplay::DeviceManager::getInstance();
    controllerAnnouncer = std::make_unique<ControllerAnnouncer>();
    registry.initialize();
    registry.addListener (controllerAnnouncer.get());
    djplay::DeviceServer::getInstance().switchPolling (true);
}

void DjApplication::stopControllers()
{
    // The announcer doubles as the mark that controllers were started, so a second call does
    // nothing.
    if (controllerAnnouncer == nullptr)
        return;
    // Polling off, every controller removed (listeners told) while the
    // components still exist, then the connections' threads and ports gone.
    auto& registry = djplay::DeviceManager::getInstance();
    registry.shutDownDevices();
    registry.removeListener (controllerAnnouncer.get());
    registry.clearDevices();
    controllerAnnouncer.reset();
    djplay::DeviceServer::deleteInstance();
    // Goes after the devices, whose jog chains move these decks.
    jogDecks.reset();
}

// Builds things in order of dependence: output, engine, library, window, session, controllers,
// command reader. A failure sets exit code 1 and quits; shutdown still runs, over whatever exists
// by then.
void DjApplication::initialise (const juce::String&)
{
    signalWatcher = std::make_unique<SignalWatcher>();
    // 0 leaves real-time scheduling and memory locking out. A negative value passes this test and
    // is handed on as 0.
    if (const int priority = chosenOptions().realtimePriority; priority != 0)
    {
        // Before the device and the stretch workers start, which take it up.
        say (platform::RealtimeScheduling::enable (std::max (priority, 0)).line);
        say (platform::RealtimeScheduling::lockMemory().line);
    }
    if (! chooseAudioOutput())
    {
        setApplicationReturnValue (1);
        quit();
        return;
    }

    auto* engine = djengine::DjEngineIF::getInstance();
    // A gap anywhere in this chain ends as a null device. Past the check below, engine and system
    // are therefore known to exist and are used without further tests.
    auto* system = engine != nullptr ? engine->getSystem() : nullptr;
    auto* manager = system != nullptr ? system->getDeviceManager() : nullptr;
    auto* device = manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;
    if (device == nullptr)
    {
        std::cerr << "brenmardj: no audio device opened; the engine cannot run." << std::endl;
        setApplicationReturnValue (1);
        quit();
        return;
    }
    // The library: its folders, then its database thread (once).
    platform::createAppDirectory (platform::appDirDatabase);
    platform::createAppDirectory (platform::appDirFiles);
    if (auto* library = db::DatabaseIF::getInstance(); library != nullptr && ! library->isStarted())
        library->start();
    if (chosenOptions().window)
    {
        // The window's facade serves the command screen too; the deck screen
        // passes the engine's events and cautions on to it.
        openWindow (*engine);
        // Needs the shell, whose system function it shares, so the window has to be opened first.
        session = std::make_unique<vqxfrm::EngineSession> (*engine, *djMain->systemFunction());
        djMain->deckScreen().setCommandDelegate (session.get());
        // `ui load` hands the deck screen a record as its browser does.
        session->setScreenLoader ([this] (int deck, const AudioID& id, const juce::String& location, const juce::String& title) {
            auto song = std::make_shared<db::BrowseSongInfo>();
            song->audioID = id;
            song->filePath = location;
            song->title = title;
            // The deck screen's number is one above the loader's: deck 0 is passed as 1.
            return djMain->deckScreen().selectSongReflectFromBrowse (deck + 1, std::move (song), false);
        });
        // The handler keeps a plain pointer to the session, so shutdown releases the system
        // function before it destroys the session.
        auto* commands = session.get();
        djMain->systemFunction()->getUiManager().setCautionHandler ([commands] (int code) {
            deck::CautionAlert::show (code);
            commands->cautionRaised (code);
        });
    }
    else
        session = std::make_unique<vqxfrm::EngineSession> (*engine);
    session->setNoticeSink ([] (const std::string& line) { say (line); });
    // Rounds to nearest, ties to even. The mode belongs to the calling thread, so threads already
    // running keep theirs.
    std::fesetround (FE_TONEAREST);
    streamingSetup = std::make_unique<StreamingSetup> ([this] (const juce::String& url) { openUrl (url); },
                                                       [] (const std::string& line) { say (line); });
    if (chosenOptions().openUrl.isNotEmpty())
        openUrl (chosenOptions().openUrl);

    startControllers();
    say ("Audio device: " + outputName + " at " + juce::String (device->getCurrentSampleRate(), 0).toStdString()
         + " Hz, " + std::to_string (device->getCurrentBufferSizeSamples()) + "-frame blocks");
    const auto& options = chosenOptions();
    // Started near the end, when everything a command may touch exists. Its first call waits in
    // the message queue until initialise has returned.
    if (options.commandsFromStdin || options.script != juce::File())
    {
        commandReader = std::make_unique<CommandReader> (*session, options);
        commandReader->startThread();
    }
    say ((getApplicationName() + " " + getApplicationVersion() + " running; Ctrl-C quits.").toStdString());
    if (commandReader == nullptr && djMain == nullptr)
        say ("It takes no commands from the keyboard: start it with --stdin to type them (quit or Ctrl-D ends), or "
             "with --script FILE (see --help).");
}

// Also runs after a failed start, which is why the members are tested before use.
void DjApplication::shutdown()
{
    // The screens hear of the end first (the deck screen records the minutes
    // of use).
    if (djMain != nullptr)
        platform::NotificationCenter::defaultCenter().post (platform::applicationWillTerminateNotification);
    if (commandReader != nullptr)
        commandReader->signalThreadShouldExit();
    // Blocks until the reader thread has ended. This must come before the session is destroyed,
    // since the reader holds a reference to it.
    commandReader.reset();
    streamingSetup.reset();
    // Covers quits that did not come from the reader's own ending, such as Ctrl-C or a closed
    // window.
    if (session != nullptr)
    {
        // A recording is finished before the device stops.
        if (const auto reply = session->finishRecording(); ! reply.empty())
            say (reply);
    }
    if (session != nullptr)
    {
        // Not tested for null: a session is created only once initialise has found the engine and
        // its system.
        auto* engine = djengine::DjEngineIF::getInstance();
        // The device closes; the UI players leave the decks while they still
        // exist; the nodes go before the effect units; the facade's hooks
        // (which own the units' BPM managers) after them.
        engine->getSystem()->stopDevice();
        stopControllers();
        // The automix's lists go (its settings are kept in the defaults).
        deck::AutoMixManager::clearSharedManager();
        session->releaseBridge();
        if (djMain != nullptr)
        {
            // The deck screen holds a plain pointer to the session, so it is cleared before the
            // session goes.
            djMain->deckScreen().setCommandDelegate (nullptr);
            djMain->releaseSystemFunction();
        }
        engine->getSystem()->releaseNodes();
        session.reset();
    }
    windowHost.reset();
    // The shell was built on a reference to the engine, so it goes before the engine is deleted.
    djMain.reset();
    djengine::DjEngineIF::deleteInstance();
    signalWatcher.reset();
    say ((getApplicationName() + " stopped.").toStdString());
}

void DjApplication::suspended()
{
    // Leaving the foreground: first "will resign active", then the shell's
    // background work and "did enter background".
    platform::NotificationCenter::defaultCenter().post (platform::applicationWillResignActiveNotification);
    if (djMain != nullptr)
        djMain->suspended();
    // Release: the database thread reads it after its final reports.
    db::applicationInactiveFlag().store (true, std::memory_order_release);
    platform::NotificationCenter::defaultCenter().post (platform::applicationDidEnterBackgroundNotification);
}

void DjApplication::resumed()
{
    if (djMain != nullptr)
        djMain->resumed();
    // Cleared before the analysis is posted, so that the database thread does not take up the job
    // with the application still marked inactive.
    db::applicationInactiveFlag().store (false, std::memory_order_release);
    if (auto* library = db::DatabaseIF::getInstance())
        library->getMediator().postAnalyse();
    // The reverse of suspended: entering the foreground is announced first, then becoming active.
    platform::NotificationCenter::defaultCenter().post (platform::applicationWillEnterForegroundNotification);
    platform::NotificationCenter::defaultCenter().post (platform::applicationDidBecomeActiveNotification);
}
