#include "DjApplication.h"

#include <atomic>
#include <csignal>
#include <iostream>

namespace
{
std::atomic<int> pendingSignal { 0 };

extern "C" void onTerminationSignal (int signal) { pendingSignal.store (signal); }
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

void DjApplication::initialise (const juce::String&)
{
    signalWatcher = std::make_unique<SignalWatcher>();
    std::cout << getApplicationName() << " " << getApplicationVersion() << " running; Ctrl-C quits." << std::endl;
}

void DjApplication::shutdown()
{
    signalWatcher.reset();
    std::cout << getApplicationName() << " stopped." << std::endl;
}
