#pragma once

#include "CueSheetTrackList.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>

namespace vqxfrm
{

// The work of one upload of a recording to Mixcloud (target 0) or
// SoundCloud (target 1), apart from its screens: a WAV recording ("WAV" in
// any case) is converted to AAC in MPEG-4, the cue sheet beside the
// recording becomes the track list, SoundCloud's token is checked (an HTTP
// 401 from the account check refreshes it once and stores the new tokens
// before the upload is built), the multipart body is written and sent, and
// the whole reply is parsed once for the mix's address.
//
// Every file of the upload lives in a folder of its own (mode 0700) under
// the conversion folder, removed when the upload ends, whatever the outcome;
// the free space is checked before anything is written. The result carries
// the recording's identity, so it is stored on the recording that was
// uploaded, whatever a screen shows meanwhile. No URL, body or token is
// written to the log.
//
// Threads: run() blocks a worker thread; cancel() and getProgress() may be
// called from any thread.
class RecordingUpload
{
public:
    enum Target
    {
        mixcloud = 0,
        soundCloud = 1
    };

    enum class Outcome
    {
        done,         // the service gave the mix's address
        serviceError, // the service answered without an address
        transferError,
        storageError, // no space, unreadable or unconvertible recording, unwritable body
        cancelled
    };

    // The SoundCloud credentials of the streaming side.
    struct Credentials
    {
        std::function<juce::String()> accessToken, refreshToken, clientId, clientSecret;
        // Takes a token reply of a refresh and keeps the new tokens; true
        // when they were kept.
        std::function<bool (const std::string& reply)> storeTokenReply;
    };

    struct Job
    {
        AudioID audioID;
        int target = mixcloud;
        juce::File recording;     // the audio file; its cue sheet lies beside it
        juce::String title;
        std::string artworkPng;   // the artwork's PNG bytes (may be empty)
        juce::File conversionFolder; // the caches folder's ".../conv"
        // Called on the worker thread whenever the progress moves (once per
        // converted block, and as the body goes out).
        std::function<void (float progress)> onProgress;
        // Free bytes of the volume that holds a folder; unset: the volume's.
        std::function<juce::int64 (const juce::File& folder)> freeSpace;
    };

    struct Result
    {
        AudioID audioID;
        int target = mixcloud;
        Outcome outcome = Outcome::storageError;
        juce::String updatedURL; // Mixcloud: the mix's path; SoundCloud: its page address
        juce::String message;    // the service's or the transfer's error text
    };

    // Room kept free beside the upload's own files, bytes.
    static constexpr juce::int64 kSpareBytes = 16 << 20;
    // Frames converted per block (the cancel request is tested per block).
    static constexpr int kConversionBlock = 16384;

    RecordingUpload (Job job, Credentials credentials = {});

    Result run();
    void cancel() noexcept { cancelRequested.store (true, std::memory_order_relaxed); }
    bool isCancelled() const noexcept { return cancelRequested.load (std::memory_order_relaxed); }
    // 0..1: the conversion fills the first half, the transfer the second.
    float getProgress() const noexcept { return progress.load (std::memory_order_relaxed); }
    // Whether the upload has sent its request (conversion and body done).
    bool hasStartedTransfer() const noexcept { return transferStarted.load (std::memory_order_relaxed); }

    // Whether the file is a WAV recording that is converted first.
    static bool needsConversion (const juce::File& recording);
    // The result of a service's whole reply.
    static Result readReply (const std::string& reply);
    // Converts a 16-bit stereo WAV at 44100 or 48000 Hz to AAC in MPEG-4;
    // false on any failure or when `cancelled` says so between blocks.
    static bool convertToAac (const juce::File& wav, const juce::File& m4a, const std::function<bool()>& cancelled,
                              const std::function<void (float)>& onProgress);

private:
    Result finish (Outcome outcome, const juce::String& message = {});
    void setProgress (float value);
    juce::int64 freeBytes() const;
    juce::String soundCloudToken();

    const Job job;
    const Credentials credentials;
    // Relaxed: each stands alone; the worker reads the cancel request between
    // steps, the screens read the progress for display.
    std::atomic<bool> cancelRequested { false };
    std::atomic<bool> transferStarted { false };
    std::atomic<float> progress { 0.0f };
};

} // namespace vqxfrm
