/*
 * Keeps usage counts in a property-list file and passes them on to the analytics service.
 * saveEventToAnalytics raises a count and sendEventTracking sends and clears it, each reading,
 * changing and writing the file within one operation of the counter queue. startUsageCounters puts
 * the launch event, and the full send when it is due, on a second queue, so the pauses between
 * events do not occupy the counter queue. initializeAnalytics has to run before it, as it arms the
 * launch event; stopSending ends the send queue's work and waits for it.
 */
#include "TrackingManager.h"

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/PropertyList.h"
#include "Source/Platform/Services/AnalyticsService.h"

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace shell
{

namespace
{
// The controller counters that report a model once per installation: after
// their send they hold -1, which the controller handler never counts again.
const juce::StringArray kOnceOnlyCounters { "KZT_Tiko3 User", "KZT_Tiko4 User", "KZT_410 User", "No Controller User",
                                            "Unknown User" };

// The last counter of the weekly send; sending it completes the week.
constexpr const char* kLastCategory = "COMBO FX";
// The three values must name the very last send of sendComboFxToAnalytics, whose action list ends
// in "ROLL" and whose label list ends in "PITCH". With another order the date would be stored
// while counters were still waiting; with this combination gone, a full send would store no date
// and stay due at the next start.
constexpr const char* kLastAction = "ROLL";
constexpr const char* kLastLabel = "PITCH";

std::mutex stateLock;
std::map<int, bool> oneTimeEvents; // id → not yet asked; guarded by stateLock
TrackingManager::Sleeper sleeper;  // guarded by stateLock
// Set by stopSending: the send queue's work sends nothing more and its
// pauses end at once. Guarded by stateLock; stopChanged wakes a pause.
bool sendingStopped = false;
std::condition_variable stopChanged;

// Set on the send queue's thread while it works.
thread_local bool onSendQueue = false;

// True only on the send queue's thread, so an event sent directly from another thread still goes
// out after stopSending.
bool sendStopped()
{
    const std::lock_guard<std::mutex> held (stateLock);
    return onSendQueue && sendingStopped;
}

// Set on the counter queue's thread, so that work already on the queue never
// waits for the queue.
thread_local bool onCounterQueue = false;

// Runs `work` as one operation of the counter queue and returns its result.
template <typename Result>
Result onQueue (std::function<Result()> work)
{
    if (onCounterQueue)
        return work();
    std::promise<Result> done;
    auto result = done.get_future();
    TrackingManager::counterQueue().addOperation ([&work, &done] (const platform::Operation&)
    {
        onCounterQueue = true;
        done.set_value (work());
        onCounterQueue = false;
    });
    // Blocking here keeps `work` and `done`, which the operation holds by reference, alive while
    // the work runs.
    return result.get();
}

// Null for a value that is not a dictionary. The pointer is borrowed from the var and refers to
// the shared object, so a property set through it is part of what is written when that var goes to
// the file.
juce::DynamicObject* dictionaryIn (const juce::var& value)
{
    return value.getDynamicObject();
}

std::int64_t numberIn (const juce::var& value)
{
    return value.isVoid() ? 0 : (std::int64_t) (juce::int64) value;
}

// The counter of (category, action[, label]) in the counter dictionary: the
// dictionary holding it and its key; no holder when the path is missing.
struct CounterPlace
{
    juce::DynamicObject* holder = nullptr;
    juce::String key;
};

// ("PAD FX", "ECHO", "1/4 beat") gives the dictionary root["PAD FX"]["ECHO"] with the key "1/4
// beat"; ("Controller", "KZT_410 User", empty) gives root["Controller"] with the key "KZT_410
// User". The launch minutes lie directly in the root, so action and label are ignored for them.
// Only the dictionaries on the way are checked, not whether the last key exists.
CounterPlace placeOf (juce::DynamicObject& root, const juce::String& category, const juce::String& action,
                      const juce::String& label)
{
    if (category == TrackingManager::launchMinutesCategory)
        return { &root, category };
    auto* actions = dictionaryIn (root.getProperty (category));
    if (actions == nullptr)
        return {};
    if (label.isEmpty())
        return { actions, action };
    auto* labels = dictionaryIn (actions->getProperty (action));
    if (labels == nullptr)
        return {};
    return { labels, label };
}

void pause (double seconds)
{
    TrackingManager::Sleeper chosen;
    {
        const std::lock_guard<std::mutex> held (stateLock);
        chosen = sleeper;
    }
    // The copy is called with the lock released, so a long sleeper does not block the other users
    // of stateLock.
    if (chosen)
    {
        chosen (seconds);
        return;
    }
    // The send queue's pause ends early when the sends are stopped.
    std::unique_lock<std::mutex> held (stateLock);
    // On any other thread the condition stays false, so the pause there lasts its full time even
    // when stopSending wakes it.
    stopChanged.wait_for (held, std::chrono::duration<double> (seconds), [] { return onSendQueue && sendingStopped; });
}
} // namespace

platform::OperationQueue& TrackingManager::counterQueue()
{
    static platform::OperationQueue queue ("UsageCounters");
    return queue;
}

juce::File TrackingManager::counterFile()
{
    return juce::File (platform::DocumentsFolder::get()).getChildFile (counterFileName);
}

void TrackingManager::setSleeper (Sleeper newSleeper)
{
    const std::lock_guard<std::mutex> held (stateLock);
    sleeper = std::move (newSleeper);
}

void TrackingManager::initializeAnalytics()
{
    auto& service = platform::AnalyticsService::sharedInstance();
    service.trackerWithTrackingId (trackingId);
    service.setTrackUncaughtExceptions (true);
    service.setDispatchInterval (dispatchIntervalSeconds);
    service.setLogLevel (platform::AnalyticsService::LogLevel::error);

    const std::lock_guard<std::mutex> held (stateLock);
    oneTimeEvents = { { wakeUpEventId, true } };
}

// Despite the name, true means that the event may be sent now: the first question about an armed
// id gets true and disarms it, later ones get false, as does an unknown id. Test and change share
// one lock, so two threads cannot both get true.
bool TrackingManager::isEventSended (int eventId)
{
    const std::lock_guard<std::mutex> held (stateLock);
    const auto found = oneTimeEvents.find (eventId);
    if (found == oneTimeEvents.end() || ! found->second)
        return false;
    found->second = false;
    return true;
}

bool TrackingManager::saveEventToAnalytics (const juce::String& category, const juce::String& action,
                                            const juce::String& label, std::int64_t value)
{
    return onQueue<bool> ([&]
    {
        const auto file = counterFile();
        const auto counters = platform::PropertyList::read (file);
        auto* root = counters ? dictionaryIn (*counters) : nullptr;
        if (root == nullptr)
            return false;
        const auto place = placeOf (*root, category, action, label);
        if (place.holder == nullptr)
            return false;
        // The launch minutes are replaced by `value`; other counters go up by one and ignore it. A
        // key missing from an existing dictionary starts at 1. A stored -1 gets no special
        // treatment and would become 0, so callers must leave finished once-only counters alone.
        if (category == launchMinutesCategory)
            place.holder->setProperty (place.key, (juce::int64) value);
        else
            place.holder->setProperty (place.key, (juce::int64) (numberIn (place.holder->getProperty (place.key)) + 1));
        return platform::PropertyList::write (file, *counters);
    });
}

// Sends the count stored in the file, not `value`, and returns true only if that count was at
// least 1. Counts of 0 and -1 are passed over without a send or a pause.
bool TrackingManager::sendEventTracking (const juce::String& category, const juce::String& action,
                                         const juce::String& label, std::int64_t value, const juce::String& screenName)
{
    juce::ignoreUnused (value);
    if (sendStopped())
        return false;
    const bool sent = onQueue<bool> ([&]
    {
        const auto file = counterFile();
        const auto counters = platform::PropertyList::read (file);
        auto* root = counters ? dictionaryIn (*counters) : nullptr;
        if (root == nullptr)
            return false;

        bool eventSent = false;
        const auto place = placeOf (*root, category, action, label);
        const auto count = place.holder != nullptr ? numberIn (place.holder->getProperty (place.key)) : 0;
        if (count >= 1)
        {
            if (auto tracker = platform::AnalyticsService::sharedInstance().defaultTracker())
            {
                tracker->setScreenName (screenName);
                tracker->send (category, action, label, count);
            }
            const bool onceOnly = category != launchMinutesCategory && label.isEmpty() && kOnceOnlyCounters.contains (action);
            // A "JOG" count of 5 is sent as 5 and starts again at 0; a "KZT_410 User" count of 1
            // is sent once and then held at -1, which fails the test above from then on.
            place.holder->setProperty (place.key, (juce::int64) (onceOnly ? -1 : 0));
            platform::PropertyList::write (file, *counters);
            eventSent = true;
        }
        // Stands outside the count test, so the date is stored even when this last counter is 0.
        if (category == kLastCategory && action == kLastAction && label == kLastLabel)
            sendDateWrite (*counters, file);
        return eventSent;
    });
    // The pause comes after the counter operation has ended, so counts can still be saved during
    // it.
    if (sent)
        pause (pauseAfterEventSeconds);
    return sent;
}

platform::OperationQueue& TrackingManager::sendQueue()
{
    static platform::OperationQueue queue ("UsageCounterSend");
    return queue;
}

// Both times are cut to whole seconds, then to whole days: 604,799 seconds give 6 days, 604,800
// give 7.
int TrackingManager::wholeDaysBetween (juce::Time from, juce::Time to)
{
    const auto seconds = to.toMilliseconds() / 1000 - from.toMilliseconds() / 1000;
    return (int) (seconds / (24 * 60 * 60));
}

bool TrackingManager::startUsageCounters (const juce::File& templateFile)
{
    const auto now = juce::Time ((juce::Time::getCurrentTime().toMilliseconds() / 1000) * 1000);
    const auto file = counterFile();
    const auto counters = onQueue<std::optional<juce::var>> ([&]() -> std::optional<juce::var>
    {
        // The template is copied only when no counter file exists, and the folder must be there
        // before the copy. Storing the date at once makes the first full send wait for its
        // interval instead of being due straight away.
        if (! file.existsAsFile() && templateFile.existsAsFile() && file.getParentDirectory().createDirectory()
            && templateFile.copyFileTo (file))
            if (const auto made = platform::PropertyList::read (file))
                sendDateWrite (*made, file);
        return platform::PropertyList::read (file);
    });
    if (! counters || ! counters->isObject())
        return false;

    const auto minutes = numberIn ((*counters)[launchMinutesCategory]);
    const auto lastSend = platform::PropertyList::dateOf ((*counters)[lastSendDateKey]);
    // Without a readable date nothing is due.
    const bool due = lastSend && wholeDaysBetween (*lastSend, now) >= weeklySendDays;
    {
        const std::lock_guard<std::mutex> held (stateLock);
        // Cleared before the work is queued, so that a start after stopSending can send again.
        sendingStopped = false;
    }
    sendQueue().addOperation ([minutes, due] (const platform::Operation&)
    {
        onSendQueue = true;
        sendWakeUpTimeToAnalytics (wakeUpEventId, {}, {}, minutes);
        if (due && ! sendStopped())
            sendDataToAnalytics();
        onSendQueue = false;
    });
    return due;
}

// The flag is set before the wake-up, so a pausing send finds it when it tests its condition. The
// cancel and the wait follow, and the remaining sends of a running operation return at once. Must
// not be called from the send queue, which would then wait for itself.
void TrackingManager::stopSending()
{
    {
        const std::lock_guard<std::mutex> held (stateLock);
        sendingStopped = true;
    }
    stopChanged.notify_all();
    sendQueue().cancelAllOperations();
    sendQueue().waitUntilAllOperationsAreFinished();
}

bool TrackingManager::sendWakeUpTimeToAnalytics (int eventId, const juce::String& action, const juce::String& label,
                                                 std::int64_t value)
{
    if (! isEventSended (eventId))
        return false;
    if (eventId == wakeUpEventId)
    {
        const auto tracker = platform::AnalyticsService::sharedInstance().defaultTracker();
        // The client id travels as the action; placeOf ignores it for this category, so it does
        // not affect which counter is found.
        sendEventTracking (launchMinutesCategory, tracker != nullptr ? tracker->clientId() : juce::String(), label,
                           value, {});
    }
    else
    {
        sendEventTracking ({}, action, label, value, {});
    }
    // Tells that the event was still armed, not that anything was sent.
    return true;
}

// Writes on the calling thread; both callers in this code are already inside a counter queue
// operation.
bool TrackingManager::sendDateWrite (const juce::var& counters, const juce::File& path)
{
    auto* root = dictionaryIn (counters);
    if (root == nullptr)
        return false;
    root->setProperty (lastSendDateKey, platform::PropertyList::date (juce::Time::getCurrentTime()));
    return platform::PropertyList::write (path, counters);
}

// Goes through 207 counters: 10 for controllers, 3 for layouts, 90 for pad effects, 64 for the
// sampler and 40 for combo effects. The combo effects must stay last, because their final counter
// stores the send date.
bool TrackingManager::sendDataToAnalytics()
{
    for (const auto* action : { "KZT_Tiko3 Frequency", "KZT_Tiko4 Frequency", "KZT_410 Frequency",
                                "No Controller Frequency", "Unknown Frequency", "KZT_Tiko3 User", "KZT_Tiko4 User",
                                "KZT_410 User", "No Controller User", "Unknown User" })
        sendEventTracking ("Controller", action, {}, 0, {});
    for (const auto* action : { "JOG", "HORIZONTAL", "VERTICAL" })
        sendEventTracking ("Qamo Layout", action, {}, 0, {});
    sendFxToAnalytics ({});
    sendSamplerToAnalytics ({});
    sendComboFxToAnalytics ({});
    return true;
}

void TrackingManager::sendFxToAnalytics (const juce::var& counters)
{
    // The argument is not used, since sendEventTracking reads the file afresh for each counter.
    juce::ignoreUnused (counters);
    sendFxDataToAnalytics ("SLIPLOOP", "1/8 beat", "1/4 beat", "1/2 beat", "1/1 beat", "2/1 beat", 0);
    sendFxDataToAnalytics ("FILTERLFO", "1/2 beat", "1/1 beat", "2/1 beat", "4/1 beat", "8/1 beat", 0);
    sendFxDataToAnalytics ("FLANGER", "1/2 beat", "1/1 beat", "2/1 beat", "4/1 beat", "8/1 beat", 0);
    sendFxDataToAnalytics ("ECHO", "1/8 beat", "1/4 beat", "1/2 beat", "3/4 beat", "1/1 beat", 0);
    sendPercentData ("REVERB", 0);
    sendFxDataToAnalytics ("SPIRAL", "1/8 beat", "1/4 beat", "1/2 beat", "1/1 beat", "2/1 beat", 0);
    sendFxDataToAnalytics ("PHASER", "1/2 beat", "1/1 beat", "2/1 beat", "4/1 beat", "8/1 beat", 0);
    sendFxDataToAnalytics ("ROLL", "1/8 beat", "1/4 beat", "1/2 beat", "1/1 beat", "2/1 beat", 0);
    sendFxDataToAnalytics ("TRANS", "1/16 beat", "1/8 beat", "1/4 beat", "1/2 beat", "1/1 beat", 0);
    for (const auto* action : { "PITCH UP", "PITCH DOWN", "NOISE", "CRUSH", "HPF", "LPF" })
        sendPercentData (action, 0);
    sendFxDataToAnalytics ("VINYL BRAKE", "1/2 beat", "3/4 beat", "1/1 beat", "2/1 beat", "4/1 beat", 0);
    sendFxDataToAnalytics ("RELEASE ECHO", "1/4 beat", "1/2 beat", "3/4 beat", "1/1 beat", "2/1 beat", 0);
    sendFxDataToAnalytics ("BACK SPIN", "1/1 beat", "2/1 beat", "4/1 beat", "8/1 beat", "16/1 beat", 0);
}

void TrackingManager::sendSamplerToAnalytics (const juce::var& counters)
{
    juce::ignoreUnused (counters);
    sendSamplerDataToAnalytics ("CLAPSNARE", "SHORTCLAPSNARE", "DROPFX", "HORN", "KICK", "HAT", "RAZER", "SIREN",
                                "Essentials Pack", 0);
    sendSamplerDataToAnalytics ("909SNARE", "909CLAP", "909RIM", "909MIDTOM", "909KICKMATTACK", "909CLOSEDHAT",
                                "909CYMBALS", "909RIDEMID", "909 Pack", 0);
    sendSamplerDataToAnalytics ("GUITARDELAYSHOT", "ZAPSTUTTER", "RISEUPFX", "ZAPP", "LASER", "DUBSIREN", "RISERFX",
                                "NOISE", "FX Pack", 0);
    sendSamplerDataToAnalytics ("WHAT", "YEAH", "GANGSTERMUSIC", "YALLREADY", "AWH", "DROP", "HOLLA", "LISTEN",
                                "Voice Pack", 0);
}

void TrackingManager::sendComboFxToAnalytics (const juce::var& counters)
{
    juce::ignoreUnused (counters);
    for (const auto* action : { "ECHO", "SPIRAL", "REVERB", "TRANS", "FILTERLFO", "FLANGER", "PHASER", "ROLL" })
        sendComboFxDataToAnalytics (action, "FILTER", "JET", "CRUSH", "NOISE", "PITCH", 0);
}

void TrackingManager::sendFxDataToAnalytics (const juce::String& action, const juce::String& label0,
                                             const juce::String& label1, const juce::String& label2,
                                             const juce::String& label3, const juce::String& label4, std::int64_t value)
{
    juce::ignoreUnused (value);
    // Action and label are the keys of the counter dictionaries, so a label spelled differently
    // from the stored one finds no count and sends nothing.
    for (const auto* label : { &label0, &label1, &label2, &label3, &label4 })
        sendEventTracking ("PAD FX", action, *label, 0, {});
}

void TrackingManager::sendPercentData (const juce::String& action, std::int64_t value)
{
    sendFxDataToAnalytics (action, "20 %", "40 %", "60 %", "80 %", "100 %", value);
}

void TrackingManager::sendSamplerDataToAnalytics (const juce::String& action0, const juce::String& action1,
                                                  const juce::String& action2, const juce::String& action3,
                                                  const juce::String& action4, const juce::String& action5,
                                                  const juce::String& action6, const juce::String& action7,
                                                  const juce::String& pack, std::int64_t value)
{
    for (const auto* action : { &action0, &action1, &action2, &action3, &action4, &action5, &action6, &action7 })
        sendSamplerDataToAnalytics2 (*action, pack, value);
}

void TrackingManager::sendSamplerDataToAnalytics2 (const juce::String& action, const juce::String& pack,
                                                   std::int64_t value)
{
    juce::ignoreUnused (value);
    sendEventTracking ("SAMPLER", action, pack, 0, {});
    // Each sound name has two counters, one under its own pack and one under "User Pack", so the
    // 32 names make 64 sends.
    sendEventTracking ("SAMPLER", action, "User Pack", 0, {});
}

void TrackingManager::sendComboFxDataToAnalytics (const juce::String& action, const juce::String& label0,
                                                  const juce::String& label1, const juce::String& label2,
                                                  const juce::String& label3, const juce::String& label4,
                                                  std::int64_t value)
{
    juce::ignoreUnused (value);
    for (const auto* label : { &label0, &label1, &label2, &label3, &label4 })
        sendEventTracking ("COMBO FX", action, *label, 0, {});
}

} // namespace shell
