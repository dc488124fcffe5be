/*
 * Turns the command line into one DjApplication::Options value, then hands the process to JUCE's
 * application loop. On the way the launch can end early: at parsing, after passing a URL to an
 * application already running, or when a window is wanted and there is no display. The documents
 * and music folders are set directly on their platform classes instead of travelling in the
 * options. The options themselves go through a static setter, since JUCE builds the application
 * with a factory that takes no arguments; the setter therefore has to run before the loop starts.
 */
#include "DjApplication.h"
#include "Source/DJSystemFunction/Script/EngineSession.h"

#include "Source/Common/CommandLine/ToolCommandLine.h"

#include "Source/engine/StreamingSetup.h"

#include "Source/Platform/App/OpenUrlChannel.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/Foundation/WavFileWriter.h"

#include <iostream>

// Defines only the factory juce_CreateApplication, not a main, which leaves room for the one
// below.
JUCE_CREATE_APPLICATION_DEFINE (DjApplication)

// The options are parsed, and a bad one refused with exit code 2, before the
// application starts anything.
int main (int argc, char* argv[])
{
    vqxfrm::tools::ToolCommandLine command ("brenmardj",
                                            "BrenmarDJ: the two-deck DJ system. Ctrl-C or SIGTERM quits.\n"
                                            "It opens its window (the deck screen). With --script FILE or --stdin it "
                                            "carries out one command per line instead, without the window unless --window.");
    std::string audioOut, audioDevice = "default", script;
    std::string openUrl, documents, music;
    bool fromStdin = false, window = false, headless = false;
    std::string screen = "1334x750";
    std::string midi = "alsa";
    double scale = 1.0;
    // -1 lies outside the accepted 0..98, so it can only mean that the option was not given; an
    // explicit 0 asks for ordinary scheduling.
    int realtimePriority = -1;
    command.app()
        .addOption ("--audio-out", audioOut, "Record the device output to this WAV file instead of the sound card")
        .typeName ("FILE.wav")
        .check ([] (const std::string& path) -> std::string {
            if (path.empty())
                return "needs a file name";
            // Resolved the same way as when the options are filled in below, so the file checked
            // here is the file recorded to.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
            const auto problem = platform::WavFileWriter::checkTarget (file);
            // An empty string accepts the value; other text is the reason for refusing it, here
            // led by the full path so that a relative name is clear.
            return problem.isEmpty() ? std::string() : (file.getFullPathName() + ": " + problem).toStdString();
        });
    command.app()
        .addOption ("--audio-device", audioDevice,
                    "The ALSA device to play on (default \"default\"; \"null\": no device, the engine runs at real-time "
                    "pace on the null output). A named device that does not open is an error (exit 1); \"default\" "
                    "falls back to the null output, saying so.")
        .typeName ("NAME");
    command.app()
        .addOption ("--rt-priority", realtimePriority,
                    "SCHED_FIFO priority of the audio thread, 1..98 (its stretch workers run one below); 0: ordinary "
                    "scheduling. Default: the highest the system allows, at most 49.")
        .typeName ("N")
        .range (0, 98);
    auto scriptOption = command.app()
                            .addOption ("--script", script, "Carry out the commands of this file, then quit")
                            .typeName ("FILE")
                            .existingFile();
    // Excluding --script leaves at most one source of commands.
    command.app().addFlag ("--stdin", fromStdin, "Carry out the commands read from standard input until its end").excludes (scriptOption);
    auto windowFlag = command.app().addFlag (
        "--window", window, "Open the window also with --script or --stdin (without either it opens by default)");
    command.app().addFlag ("--headless", headless, "Run without the window (the engine and any commands only)").excludes (windowFlag);
    command.app()
        .addOption ("--screen", screen, "The window's size in points, landscape (default 1334x750)")
        .typeName ("WxH")
        .check ([] (const std::string& text) -> std::string {
            // The same parser produces the final size below, so check and use cannot disagree on
            // what is valid.
            return DjApplication::parseScreenSize (text).has_value() ? std::string() : "expects WxH, each 100..8192";
        });
    // At scale 2 the default 1334x750 points come to 2668x1500 pixels.
    command.app()
        .addOption ("--scale", scale, "Pixels per point of the window (default 1)")
        .typeName ("S")
        .range (0.5, 4.0);
    command.app()
        .addOption ("--open-url", openUrl,
                    "Open a URL (a log-in redirect): handed to the running application when one runs, else opened "
                    "once this one has started")
        .typeName ("URL");
    command.app()
        .addOption ("--documents", documents, "The documents folder (library, analysis files, recordings)")
        .typeName ("DIR")
        .existingDirectory();
    command.app().addOption ("--music", music, "The music library's folder").typeName ("DIR").existingDirectory();
    command.app()
        .addOption ("--midi", midi,
                    "The MIDI back-end for controllers: alsa (the ALSA sequencer; without one the loopback, saying "
                    "so) or loopback (in-process: controllers come from vctl NAME)")
        .typeName ("alsa|loopback")
        .oneOf ({ "alsa", "loopback" });
    command.app().footer (vqxfrm::EngineSession::help());
    // A value here is an exit code and ends the launch; past this point the option checks have
    // succeeded.
    if (const auto code = command.parse (argc, argv))
        return *code;

    // getChildFile returns an absolute path unchanged, so relative and absolute arguments both
    // work.
    const auto here = juce::File::getCurrentWorkingDirectory();
    if (! documents.empty())
        platform::DocumentsFolder::set (here.getChildFile (juce::String::fromUTF8 (documents.c_str())).getFullPathName());
    if (! music.empty())
        platform::MediaLibrary::getInstance().setMusicFolder (here.getChildFile (juce::String::fromUTF8 (music.c_str())));

    DjApplication::Options options;
    options.verbose = command.isVerbose();
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Set only when given: an empty name would resolve to the working directory itself.
    if (! audioOut.empty())
        options.audioOut = cwd.getChildFile (juce::String::fromUTF8 (audioOut.c_str()));
    options.audioDevice = juce::String::fromUTF8 (audioDevice.c_str());
    if (! script.empty())
        options.script = cwd.getChildFile (juce::String::fromUTF8 (script.c_str()));
    options.commandsFromStdin = fromStdin;
    options.realtimePriority = realtimePriority;
    // The hand-over below sends this copy; if no running application takes it, it stays in the
    // options for this one to open.
    options.openUrl = juce::String::fromUTF8 (openUrl.c_str());
    // No options: window. --script a.txt: none. --script a.txt --window: window. --headless: none,
    // and it cannot be combined with --window.
    options.window = ! headless && (window || (script.empty() && ! fromStdin));
    // Dereferenced without a test, so the default text must parse too.
    options.screenSize = *DjApplication::parseScreenSize (screen);
    options.scale = scale;
    options.midi = juce::String::fromUTF8 (midi.c_str());
    // A running application takes the URL; this launch then has nothing to do.
    if (! openUrl.empty() && platform::OpenUrlChannel::send (StreamingSetup::openUrlSocket(), options.openUrl))
        return vqxfrm::tools::kExitSuccess;
    // The window needs a display; say so in one line rather than fail later.
    if (options.window && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
    {
        // Comes after the URL hand-over, which therefore works without a display.
        std::cerr << "brenmardj: no X display (DISPLAY is not set): run it on a desktop or under xvfb-run, or "
                     "with --headless, --script FILE or --stdin"
                  << std::endl;
        return 1;
    }
    DjApplication::setOptions (options);

    // Must be set before JUCE's main, which calls it to create the application.
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    // The options were taken above; the application sees no arguments of
    // its own to parse.
    const char* programOnly[] = { argv[0], nullptr };
    // Returns once the application has quit; its return value becomes the exit status.
    return juce::JUCEApplicationBase::main (1, programOnly);
}
