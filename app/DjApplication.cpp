#include "DjApplication.h"

#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/Foundation/ApplicationNotifications.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

#include <atomic>
#include <csignal>
#include <iostream>

namespace
{
std::atomic<int> pendingSignal { 0 };

extern "C" void onTerminationSignal (int signal) { pendingSignal.store (signal); }

DjApplication::Options& chosenOptions()
{
    static DjApplication::Options options;
    return options;
}
} // namespace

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
        stopTimer();
        std::signal (SIGINT, SIG_DFL);
        std::signal (SIGTERM, SIG_DFL);
    }

private:
    void timerCallback() override
    {
        if (pendingSignal.exchange (0) != 0)
            juce::JUCEApplicationBase::quit();
    }
};

DjApplication::DjApplication() = default;
DjApplication::~DjApplication() = default;

void DjApplication::setOptions (const Options& options)
{
    chosenOptions() = options;
}

void DjApplication::chooseAudioOutput()
{
    const auto& options = chosenOptions();
    if (options.audioOut != juce::File())
    {
        platform::AudioPlatform::useWavFile (options.audioOut);
        std::cout << "Audio goes to " << options.audioOut.getFullPathName() << std::endl;
        return;
    }

    juce::String whyNot;
    if (! platform::AudioPlatform::useAlsa (&whyNot))
    {
        platform::AudioPlatform::useNullOutput();
        std::cout << "No sound card (" << whyNot << "): audio goes to the null output; --audio-out FILE.wav records it."
                  << std::endl;
    }
}

void DjApplication::initialise (const juce::String&)
{
    signalWatcher = std::make_unique<SignalWatcher>();
    chooseAudioOutput();

    engineGraph = std::make_unique<EngineGraph>();
    std::cout << "Audio device: " << engineGraph->describeDevice() << std::endl;
    std::cout << getApplicationName() << " " << getApplicationVersion() << " running; Ctrl-C quits." << std::endl;
}

void DjApplication::shutdown()
{
    engineGraph.reset();
    signalWatcher.reset();
    std::cout << getApplicationName() << " stopped." << std::endl;
}

void DjApplication::suspended()
{
    platform::NotificationCenter::defaultCenter().post (platform::applicationDidEnterBackgroundNotification);
}

void DjApplication::resumed()
{
    platform::NotificationCenter::defaultCenter().post (platform::applicationWillEnterForegroundNotification);
}
