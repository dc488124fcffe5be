/*
 * Looks a title up in a fixed table, posts the row's notification name, then calls the row's
 * member function on the listeners. One process-wide ListenerList holds the registrations and a
 * record of the calls under way, both guarded by its lock. A post records a call under the lock,
 * makes it without the lock, and then erases the record. removeListener first takes the listener
 * out, then sleeps on callEnded until other threads have no record of it. Since callbacks run
 * unlocked, they may themselves add, remove or post.
 */
#include "PreferenceNotification.h"

#include "Source/Platform/Foundation/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using Callback = void (PreferenceListener::*)();

// Title, posted name and callback are independent: "PlayTime" and "StopTime" share both name and
// callback, while "Audio Split" and "Cue/Master ratio" share the name but call different
// functions.
struct Announcement
{
    // UTF-8 bytes, so it is compared through fromUTF8.
    const char* title;
    const char* name;
    Callback callback;
};

// In the order titles are compared.
const Announcement kAnnouncements[] = {
    { "Wave Color", "PreferenceNotificationWaveColorChanged", &PreferenceListener::waveColorChanged },
    { "Quantize Size", "PreferenceNotificationQuantizeSizeChanged", &PreferenceListener::quantizeSizeChanged },
    { "Tempo Detection Range", "PreferenceNotificationTempoDetectionRangeChanged", &PreferenceListener::tempoDetectionRangeChanged },
    { "Cross Fader Curve", "PreferenceNotificationCrossfaderCurveChanged", &PreferenceListener::crossFaderCurveChanged },
    { "PlayTime", "PreferenceNotificationDeckPlayPauseTimeChanged", &PreferenceListener::playStopTimeChanged },
    { "StopTime", "PreferenceNotificationDeckPlayPauseTimeChanged", &PreferenceListener::playStopTimeChanged },
    { "RecordFormat", "PreferenceNotificationRecordFormatChanged", &PreferenceListener::recordFormatChanged },
    { "Audio Split", "PreferenceNotificationAudioSplitChanged", &PreferenceListener::audioSplitChanged },
    { "Cue/Master ratio", "PreferenceNotificationAudioSplitChanged", &PreferenceListener::cueMasterRatioChanged },
    { "Auto Gain", "PreferenceNotificationEQAutoGainChanged", &PreferenceListener::autoGainChanged },
    { "Sync", "PreferenceNotificationDeckCuePointJumpChanged", &PreferenceListener::deckCuePointJumpChanged },
    { "Auto Cue", "PreferenceNotificationAutoCueChanged", &PreferenceListener::autoCueChanged },
    { "EQ Parameter Reset", "PreferenceNotificationEQParameterResetChanged", &PreferenceListener::eqParameterResetChanged },
    { "Load Lock", "PreferenceNotificationDeckLoadLockChanged", &PreferenceListener::deckLoadLockChanged },
    { "Cover Art Mode", "PreferenceNotificationCoverArtModeChanged", &PreferenceListener::coverArtModeChanged },
    { "Jog Animation", "PreferenceNotificationJogAnimationChanged", &PreferenceListener::jogAnimationChanged },
    { "iCloud", "PreferenceNotificationBrowseiCloudChanged", &PreferenceListener::browseiCloudChanged },
    { "KZT-FENNICK\xe3\x80\x80PAD", "PreferenceNotificationKZTFennickChanged", &PreferenceListener::kztFennickChanged },
    { "KZT-Tiko 4 CFX", "PreferenceNotificationTiko4CFXChanged", &PreferenceListener::cfxChanged },
    // These two names are spelt so by their observers.
    { "BackSpinLength", "PerferenceNotificationCKZTFennickBackSpinLengthChanged", &PreferenceListener::backSpinLengthChanged },
    { "Demo Mode", "PerferenceNotificationCKZTFennickDemoModeChanged", &PreferenceListener::demoModeChanged },
};

// Compares exactly, case included, and takes the first match. The pointer leads into the static
// table and stays valid; null means the title has no announcement.
const Announcement* announcementOf (const juce::String& title)
{
    for (const auto& announcement : kAnnouncements)
        if (title == juce::String::fromUTF8 (announcement.title))
            return &announcement;
    return nullptr;
}

// Holds plain pointers and owns no listener, so each must be removed before it is destroyed.
struct ListenerList
{
    std::mutex lock;
    std::condition_variable callEnded;
    std::vector<PreferenceListener*> listeners;
    // The calls under way: whose, and on which thread.
    std::vector<std::pair<PreferenceListener*, std::thread::id>> calls;

    // The caller must hold the lock.
    bool isRegistered (PreferenceListener* listener) const
    {
        return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
    }
};

ListenerList& listenerList()
{
    static ListenerList list;
    return list;
}
} // namespace

// Several titles can give the same name, so a name cannot be turned back into one title.
juce::String PreferenceNotification::notificationName (const juce::String& title)
{
    const auto* announcement = announcementOf (title);
    return announcement != nullptr ? juce::String (announcement->name) : juce::String();
}

void PreferenceNotification::postNotification (const juce::String& title)
{
    const auto* announcement = announcementOf (title);
    if (announcement == nullptr)
        return;
    // Posted before the listeners are called, and without the list's lock.
    platform::NotificationCenter::defaultCenter().post (announcement->name);

    auto& list = listenerList();
    std::vector<PreferenceListener*> snapshot;
    {
        const std::lock_guard<std::mutex> held (list.lock);
        // Walking a copy keeps the loop valid when a callback changes the list. A listener added
        // during the post is first called by the next one.
        snapshot = list.listeners;
    }
    const auto self = std::this_thread::get_id();
    // The test reads i before lowering it, so three listeners are visited as 2, 1, 0 and an empty
    // list ends at once without the unsigned index wrapping.
    for (auto i = snapshot.size(); i-- > 0;)
    {
        auto* listener = snapshot[i];
        {
            // A listener that left since the snapshot is not called.
            const std::lock_guard<std::mutex> held (list.lock);
            if (! list.isRegistered (listener))
                continue;
            // Recorded under the same hold of the lock as the check. With a gap between them,
            // removeListener could find no call, return, and let the listener be destroyed just
            // before it is called.
            list.calls.emplace_back (listener, self);
        }
        (listener->*(announcement->callback))();
        {
            const std::lock_guard<std::mutex> held (list.lock);
            // This thread added the record, so the search finds one. A callback that posts again
            // can leave two equal records for one listener; one is erased per finished call.
            list.calls.erase (std::find (list.calls.begin(), list.calls.end(), std::make_pair (listener, self)));
        }
        // Wakes all waiters, because several threads may be waiting for different listeners and
        // each has to test its own condition.
        list.callEnded.notify_all();
    }
}

void PreferenceNotification::addListener (PreferenceListener* listener)
{
    if (listener == nullptr)
        return;
    auto& list = listenerList();
    const std::lock_guard<std::mutex> held (list.lock);
    // A second entry would have the listener called twice for each post.
    if (! list.isRegistered (listener))
        list.listeners.push_back (listener);
}

void PreferenceNotification::removeListener (PreferenceListener* listener)
{
    auto& list = listenerList();
    std::unique_lock<std::mutex> held (list.lock);
    // Erased before the wait: a post still walking an older snapshot then fails its check and
    // starts no new call, so the records can only run out.
    list.listeners.erase (std::remove (list.listeners.begin(), list.listeners.end(), listener), list.listeners.end());
    // Its own call on this thread may be under way (it removes itself): only
    // calls on other threads are waited for.
    const auto self = std::this_thread::get_id();
    // The wait gives up the lock while it sleeps, which lets the posting threads erase their
    // records. It returns at once when no other thread is in a call. The caller must not hold a
    // lock that the listener's callback needs, or neither could go on.
    list.callEnded.wait (held, [&] {
        return std::none_of (list.calls.begin(), list.calls.end(),
                             [&] (const auto& call) { return call.first == listener && call.second != self; });
    });
}

int PreferenceNotification::numListeners()
{
    auto& list = listenerList();
    const std::lock_guard<std::mutex> held (list.lock);
    return (int) list.listeners.size();
}
