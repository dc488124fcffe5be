#pragma once

namespace vqxfrm
{

class AudioSessionHolder;

// Observes the session's notifications (interruption, media services lost
// and reset, route change), the application's background and foreground
// notifications and the system's own "RequestStartAudioSession" and
// "RequestStopAudioSession", and turns each into device operations on every
// device of its holder.
//
// Threads: interruptions, media-services loss, background, foreground and the
// two requests are handled on the thread that posts them; route changes and
// media-services resets always on the message thread (re-posted there,
// without waiting, when they arrive elsewhere). Construction and destruction
// on the thread that creates or deletes the holder.
class AudioSessionNotifier
{
public:
    static constexpr const char* requestStartAudioSessionNotification = "RequestStartAudioSession";
    static constexpr const char* requestStopAudioSessionNotification = "RequestStopAudioSession";

    explicit AudioSessionNotifier (AudioSessionHolder& holder);
    ~AudioSessionNotifier();

    AudioSessionNotifier (const AudioSessionNotifier&) = delete;
    AudioSessionNotifier& operator= (const AudioSessionNotifier&) = delete;

private:
    static void handleRouteChange (int reason);
    static void handleMediaServicesReset();

    AudioSessionHolder& audioSessionHolder;
};

} // namespace vqxfrm
