#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vqxfrm
{

// The parameters of one recording, passed by value to startRecording.
struct RecInfo
{
    juce::String filePath;
    int sampleRate = 44100;   // of the file, at least 1
    int bitsPerSample = 16;   // of the file, at least 1
    int numChannels = 2;      // 1 or 2
    juce::StringPairArray metadata { true }; // keys compared without case; handed to the format
    int qualityOptionIndex = 0;
    int trackSplitMode = 0;   // 2: collect automatic split positions
    bool stopOnSilence = false;
};

struct RecordedFile
{
    juce::String path;        // absolute
    double lengthMs = 0.0;
};

// Result codes delivered to recording listeners.
enum RecResultCode
{
    kRecStarted = 0,
    kRecRefused = 1,            // bad parameters or no format object
    kRecBusy = 2,               // a recording runs or its writer still exists
    kRecNoFolder = 3,
    kRecFileExists = 4,
    kRecNoSpaceAtStart = 5,
    kRecCannotOpen = 6,
    kRecNoWriter = 7,           // the format gave no writer for the parameters
    kRecFinished = 8,
    kRecStorageShortage = 9,
    kRecWriteError = 10,
    kRecInternalFailure = 11
};

struct RecResult
{
    int result = kRecStarted;
    juce::Array<RecordedFile> files;
    juce::Array<double> splitPositionsMs;
    bool stoppedBySilence = false;
    // Frames the recorder could not take in time (ring overflow, limiter
    // full); the file holds silence of the same length in their place.
    std::int64_t droppedFrames = 0;
};

class IAudioRecordListener
{
public:
    virtual ~IAudioRecordListener() = default;
    // Message thread (stopRecordingNow: its caller's thread).
    virtual void onRecordingResult (const RecResult& result) = 0;
};

} // namespace vqxfrm
