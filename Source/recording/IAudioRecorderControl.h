#pragma once

#include "RecordingTypes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>

namespace vqxfrm
{

// The recorder's commands. Any thread but the audio thread (the message
// thread in practice); results reach IAudioRecordListener objects on the
// message thread.
class IAudioRecorderControl
{
public:
    // Owns `format` from now on, whatever happens.
    virtual void startRecording (juce::AudioFormat* format, RecInfo info) = 0;
    virtual void stopRecording() = 0;
    virtual void stopRecordingNow() = 0;
    virtual void setMinimumFreeStorage (std::int64_t bytes) = 0;
    virtual std::int64_t getMinimumFreeStorage() = 0;
    virtual void setRecThreadPriority (int priority) = 0;
    virtual void addListener (IAudioRecordListener* listener) = 0;
    virtual void removeListener (IAudioRecordListener* listener) = 0;
    virtual bool isRecording() = 0;
    virtual bool isWriterIdle() = 0;
    virtual bool isReadyToRecord() = 0;
    virtual unsigned int getRecordingTimeMs() = 0;
    virtual void setAutoStopSilenceMs (double ms) = 0;
    virtual double getAutoStopSilenceMs() = 0;
    virtual void setPreRecording (bool on, double ms) = 0;
    virtual void setSilenceThresholdDb (double db) = 0;
    virtual double getSilenceThresholdDb() = 0;
    virtual void setTrackGapMs (double ms) = 0;
    virtual double getTrackGapMs() = 0;
    virtual void setNewTrackMinMs (double ms) = 0;
    virtual double getNewTrackMinMs() = 0;
    virtual int getNumRecordedFiles() = 0;

    virtual ~IAudioRecorderControl() = default;
};

} // namespace vqxfrm
