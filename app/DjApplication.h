#pragma once

#include "EngineGraph.h"

#include <juce_events/juce_events.h>

#include <memory>

// The application object: runs JUCE's message loop, builds the engine and
// tears it down in order when asked to quit (SIGINT and SIGTERM included).
class DjApplication : public juce::JUCEApplicationBase
{
public:
    // What the command line chose, parsed before the application starts.
    struct Options
    {
        juce::File audioOut; // record the device output here instead of the sound card
        bool verbose = false;
    };
    static void setOptions (const Options& options);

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
    // Chooses the audio back-end once: the WAV file named by "--audio-out",
    // else ALSA, else (no sound card) the null output.
    static void chooseAudioOutput();

    // Polls the flag that the signal handler sets; signal handlers may not
    // touch the message loop themselves.
    class SignalWatcher;
    std::unique_ptr<SignalWatcher> signalWatcher;
    std::unique_ptr<EngineGraph> engineGraph;
};
