#pragma once

#include "IControlClient.h"

#include <algorithm>
#include <vector>

namespace vqxfrm
{

class StereoSampleFifo;

// How a deck with timecode control follows the record.
enum class DVSControlMode : int
{
    Internal = 0,        // the deck plays by itself
    Relative = 1,        // speed from the record, position relative to a reference
    Absolute = 2,        // speed and position from the record
    InternalStopped = 3  // internal; entering it from an external mode pauses the deck
};

// Listeners of a deck's timecode control. Every callback comes without
// arguments (listeners query the IDjPlayerDVS they registered with), on the
// message thread.
class DVSStatListener
{
public:
    virtual ~DVSStatListener() = default;
    virtual void onControlModeChanged() {}
    virtual void reservedDVSNotification() {}
    virtual void onDecodeStateChanged() {}
    virtual void onStartCalibration() {}
    virtual void onCalibrationFinished() {}
    virtual void onCalibrationFailed() {}
    virtual void onNoiseCalibrationStarted() {}
    virtual void onNoiseCalibrationUpdated() {}
};

// Anything in the application that wants to know once that timecode
// control was used in this process (message thread).
class DVSUsedListener
{
public:
    virtual ~DVSUsedListener() = default;
    virtual void onDVSUsed() = 0;
};

// A deck's timecode (DVS) control. Setters from any thread: those that
// store a value are read by the next block; the mode changes are queued to
// the deck's audio thread. Listener registration on the message thread.
class IDjPlayerDVS : public IControlClient
{
public:
    ~IDjPlayerDVS() override = default;

    const char* getClientName() const override { return "IDjPlayerDVS"; }

    virtual void enableDVS (bool enable) = 0;
    virtual void enableNeedleDrop (bool enable) = 0;
    virtual void setControlMode (DVSControlMode mode) = 0;
    virtual DVSControlMode getControlMode() const = 0;
    bool isInternalMode() const { return getControlMode() == DVSControlMode::Internal; }
    bool isRelativeMode() const { return getControlMode() == DVSControlMode::Relative; }
    bool isAbsoluteMode() const { return getControlMode() == DVSControlMode::Absolute; }
    bool isInternalStoppedMode() const { return getControlMode() == DVSControlMode::InternalStopped; }
    bool isExternalMode() const { return isRelativeMode() || isAbsoluteMode(); }
    bool isNotExternalMode() const { return ! isExternalMode(); }
    virtual bool isRelativePitchActive() const = 0;
    bool isRelativePitchInactive() const { return ! isRelativePitchActive(); }
    virtual void resetRelativePitch() = 0;
    // Share of the last second's nominal carrier cycles seen, 0..1.
    virtual double getControlSignalRatio() const = 0;
    // Share of the last second's nominal cycles that gave a position, 0..1.
    virtual double getPositionReadRatio() const = 0;
    virtual bool isTimecodeFormatAngular() const = 0;
    bool isTimecodeFormatNotAngular() const { return ! isTimecodeFormatAngular(); }
    // -1..1: full scale raises one channel by 6 dB.
    virtual void setInputBalance (float balance) = 0;
    virtual void setInputPhaseCorrection (float correction) = 0;
    // 0..1 over -80..-32 dB.
    virtual void setNoiseThreshold (float position) = 0;
    virtual float getInputBalance() const = 0;
    virtual float getInputPhaseCorrection() const = 0;
    virtual float getNoiseThreshold() const = 0;
    // The filtered input, one second, for displays (single consumer).
    virtual StereoSampleFifo* getSignalFifo() = 0;
    virtual void startCalibration() = 0;
    virtual void startNoiseCalibration() = 0;
    virtual bool reservedQuery() const { return false; }
    virtual void resetSignalFifo() = 0;

    void addDVSStatListener (DVSStatListener* listener)
    {
        if (listener != nullptr && std::find (statListeners.begin(), statListeners.end(), listener) == statListeners.end())
            statListeners.push_back (listener);
    }
    void removeDVSStatListener (DVSStatListener* listener)
    {
        statListeners.erase (std::remove (statListeners.begin(), statListeners.end(), listener), statListeners.end());
    }

protected:
    std::vector<DVSStatListener*> statListeners;
};

} // namespace vqxfrm
