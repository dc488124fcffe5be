#pragma once

#include "IControllerPerformanceProcessor.h"

namespace DjController
{

// The common base of every chain member: each operation goes on unchanged to
// the next member when there is one; a member overrides only what concerns
// it. Keeps the message interval it was given (initially 4 ms) and a running
// total of the counts its subclass adds up.
//
// Threads: those of the member that derives from it.
class ControllerPerformanceProcessor : public IControllerPerformanceProcessor
{
public:
    ControllerPerformanceProcessor() = default;
    ~ControllerPerformanceProcessor() override = default;

    void setMessageInterval (int ms) override;
    void setCountPerRotate (int counts) override;
    void setBendRatio (double ratio) override;
    void setVinyl (bool on) override;
    void setRpm (int rpm) override;
    void setLoopAdjust (bool on) override;
    void setJogSampler (bool on) override;
    void setTouch (bool touched, double timeMs) override;
    void setJogPause (bool on, double timeMs) override;
    void process (double count, double ms) override;
    void setRenderedInput (double input, double samples) override;
    void beginBlock (int numSamples, int sampleRate) override;
    void onPostRender() override;
    void setNext (IControllerPerformanceProcessor* newNext) override { next = newNext; }
    IControllerPerformanceProcessor* getNext() const override { return next; }
    bool isIdle() const override;
    void flush (double ms) override;
    void stop() override;

    int getMessageInterval() const noexcept { return messageInterval; }
    double getRunningTotal() const noexcept { return runningTotal; }

protected:
    IControllerPerformanceProcessor* next = nullptr; // not owned
    int messageInterval = 4;
    double runningTotal = 0.0;
};

} // namespace DjController
