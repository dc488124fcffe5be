#pragma once

#include "Source/Platform/Foundation/OperationQueue.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace shell
{

// Usage counters and their weekly report. Screens count what the user does in
// the counter file ".UsageCounters.plist" of the documents folder (a property
// list: "LASTSENDDATE", "Launch Min" and one dictionary per category, action
// to number or action to label to number); about once a week every counter
// of 1 or more goes to the analytics service as one event carrying its count,
// and is reset. The analytics service is the platform's (it keeps its events
// on the machine).
//
// Every read-modify-write of the counter file runs as one operation on one
// serial queue (counterQueue), so a count made while the weekly send is
// under way is never overwritten by the send's reset. The caller waits for
// its own operation only; the weekly send's pause after each event is taken
// on the sending thread, outside the queue.
//
// Threads: counting on the main thread, the weekly send on a background
// thread; every method may be called from any thread except the audio
// thread and the counter queue's own.
class TrackingManager
{
public:
    static constexpr const char* counterFileName = ".UsageCounters.plist";
    // The shipped template the counter file is made from at first start.
    static constexpr const char* templateFileName = "UsageCounters.plist";
    static constexpr const char* lastSendDateKey = "LASTSENDDATE";
    static constexpr const char* launchMinutesCategory = "Launch Min";
    // The application's analytics property.
    static constexpr const char* trackingId = "BD-20260316-1";
    // The start-up event, reported once per process.
    static constexpr int wakeUpEventId = 100;
    static constexpr double dispatchIntervalSeconds = 30.0;
    static constexpr double pauseAfterEventSeconds = 2.0;

    // The analytics tracker with its settings; arms the once-per-process
    // start-up event.
    static void initializeAnalytics();

    // Counts one occurrence of (category, action) or (category, action,
    // label); "Launch Min" stores `value` instead. True when the file was
    // written: false when it cannot be read or written, or holds no
    // dictionary for the category (or, with a label, for the action).
    static bool saveEventToAnalytics (const juce::String& category, const juce::String& action,
                                      const juce::String& label, std::int64_t value);

    // Sends the stored count of one counter as an event (when it is 1 or
    // more) and resets it: " User" counters of the controller category to -1,
    // every other one to 0. `value` is not used. The last counter of the
    // weekly send also stamps "LASTSENDDATE". Pauses pauseAfterEventSeconds
    // after an event was sent. True when an event was sent.
    static bool sendEventTracking (const juce::String& category, const juce::String& action, const juce::String& label,
                                   std::int64_t value, const juce::String& screenName);

    // The first call for a one-time id offers its counter for sending (for
    // the start-up event, the previous run's minutes of use) and answers
    // true; later calls, and other ids, do nothing and answer false.
    static bool sendWakeUpTimeToAnalytics (int eventId, const juce::String& action, const juce::String& label,
                                           std::int64_t value);
    // True the first time it is asked for a one-time id after
    // initializeAnalytics; false afterwards and for any other id.
    static bool isEventSended (int eventId);

    // The weekly send of every counter, in a fixed order; takes
    // pauseAfterEventSeconds per event sent. Always true.
    static bool sendDataToAnalytics();

    // The blocks of the weekly send; the arguments named `value` (and the
    // counter dictionary) are not used.
    static void sendFxToAnalytics (const juce::var& counters);
    static void sendSamplerToAnalytics (const juce::var& counters);
    static void sendComboFxToAnalytics (const juce::var& counters);
    static void sendFxDataToAnalytics (const juce::String& action, const juce::String& label0,
                                       const juce::String& label1, const juce::String& label2,
                                       const juce::String& label3, const juce::String& label4, std::int64_t value);
    static void sendPercentData (const juce::String& action, std::int64_t value);
    static void sendSamplerDataToAnalytics (const juce::String& action0, const juce::String& action1,
                                            const juce::String& action2, const juce::String& action3,
                                            const juce::String& action4, const juce::String& action5,
                                            const juce::String& action6, const juce::String& action7,
                                            const juce::String& pack, std::int64_t value);
    static void sendSamplerDataToAnalytics2 (const juce::String& action, const juce::String& pack, std::int64_t value);
    static void sendComboFxDataToAnalytics (const juce::String& action, const juce::String& label0,
                                            const juce::String& label1, const juce::String& label2,
                                            const juce::String& label3, const juce::String& label4,
                                            std::int64_t value);

    // Sets "LASTSENDDATE" of `counters` to now and writes them to `path`
    // atomically; false when the write failed.
    static bool sendDateWrite (const juce::var& counters, const juce::File& path);

    // The counter file in the documents folder.
    static juce::File counterFile();

    // The start of the usage counters, when the deck screen is built. Makes
    // the counter file from the template when it is missing (with
    // "LASTSENDDATE" now); then, on the send queue, offers the previous
    // run's minutes as the start-up event and, when the last send lies
    // weeklySendDays or more whole days back, runs the weekly send. The
    // main thread never waits for a send. True when the weekly send was
    // queued.
    static constexpr int weeklySendDays = 7;
    static bool startUsageCounters (const juce::File& templateFile);
    // Whole days from `from` to `to` (whole seconds of both), rounded
    // toward zero.
    static int wholeDaysBetween (juce::Time from, juce::Time to);
    // Ends the sends under way at once (at exit): the counters not sent yet
    // keep their counts and "LASTSENDDATE" stays, so the next start sends
    // them. Returns when the send queue has stopped; later starts send again.
    static void stopSending();
    // The background queue the start-up event and the weekly send run on.
    static platform::OperationQueue& sendQueue();

    // The serial queue every read and write of the counter file runs on.
    static platform::OperationQueue& counterQueue();

    // How the weekly send pauses (seconds); none restores the real sleep.
    using Sleeper = std::function<void (double seconds)>;
    static void setSleeper (Sleeper sleeper);
};

} // namespace shell
