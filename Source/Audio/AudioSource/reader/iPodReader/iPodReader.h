#pragma once

#include "../IIndividualReaderFactory.h"
#include "iPodAssetReader.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

// Told by the notification handler when the audio session was interrupted or
// stopped, or when the platform's media services were reset. Called on the
// thread that posts the notification; implementations only set flags.
class iPodReaderNotificationListener
{
public:
    virtual ~iPodReaderNotificationListener() = default;
    virtual void audioSessionStopped() = 0;
    virtual void mediaServicesReset() = 0;
};

class iPodReaderNotifier;

// Tells every live music-library reader about audio-session interruptions
// and stops ("IODeviceAudioSessionStoped") and media-services resets. One
// per process, created on first use and deleted at shut-down.
//
// Threads: listeners are added and removed on the readers' threads and
// notified on the posting thread; the list is guarded by a lock, which a
// listener may take again from inside a notification.
class iPodReaderNotificationHandler : public juce::DeletedAtShutdown
{
public:
    // The handler, created on first use under a process-wide lock.
    static iPodReaderNotificationHandler* getInstance();

    // The handler when it exists; never creates it.
    static iPodReaderNotificationHandler* getInstanceWithoutCreating();

    ~iPodReaderNotificationHandler() override;

    // Each listener is held at most once.
    void addListener (iPodReaderNotificationListener* listener);
    void removeListener (iPodReaderNotificationListener* listener);

    // Calls every listener, from the last to the first; a listener that
    // removes itself or others meanwhile is neither called twice nor read
    // past the end of the list.
    void notifyAudioSessionStopped();
    void notifyMediaServicesReset();

private:
    iPodReaderNotificationHandler();

    template <typename Call>
    void notifyAll (Call&& call);

    std::unique_ptr<iPodReaderNotifier> notifier;
    juce::CriticalSection listLock;
    juce::Array<iPodReaderNotificationListener*> listeners;
};

namespace vqxfrm
{

// The engine reader of a music-library item ("ipod-library://" location),
// always 44,100 Hz, 32-bit float, stereo. A read that continues where the
// previous one ended goes straight to the asset reader; a jump, an
// interruption or a stop of the audio session restarts decoding at the
// requested frame, and a media-services reset also loads the item again.
//
// Threads: open, close and read on the reader's thread; the two flags are
// set by notifications on the posting thread.
class iPodReader : public AbstractReader, public iPodReaderNotificationListener
{
public:
    iPodReader();
    ~iPodReader() override;

    bool open (const juce::String& location) override;
    void close() override;
    void read (std::int64_t start, Float2* destination, std::int32_t count) override;
    bool isReadable (std::int64_t, std::int32_t) override { return true; }
    std::int32_t getBufferingPercent() override { return 0; }
    bool analyze() override { return true; }
    std::uint32_t getLength() override;
    std::int32_t getSamplingRate() override { return kSampleRate; }
    std::int32_t getFileSamplingRate() override { return kSampleRate; }
    std::uint16_t getBitsPerSample() override { return 32; }
    std::int32_t getBitRate() override { return kSampleRate * 2 * 32; }
    std::uint16_t getNumChannels() override { return 2; }
    void setFileReadCallback (FileReadCallback*) override {}

    void audioSessionStopped() override;
    void mediaServicesReset() override;

private:
    static constexpr std::int32_t kSampleRate = 44100;

    std::unique_ptr<iPodAssetReader> assetReader;
    std::int32_t readPosition = 0;
    // Set on the posting thread, tested and cleared by the next read; relaxed:
    // a read that misses a flag set during it sees it at the following read.
    std::atomic<bool> restartAtPosition { false };
    std::atomic<bool> reloadAsset { false };
};

// Accepts locations beginning "ipod-library://" (exact case).
class iPodReaderFactory : public IIndividualReaderFactory
{
public:
    iPodReaderFactory();
    AbstractReader* createReader (const juce::String& location) override;
};

} // namespace vqxfrm
