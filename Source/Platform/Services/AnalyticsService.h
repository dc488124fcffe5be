#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform
{

// One event as the analytics service received it.
struct AnalyticsEvent
{
    juce::String trackingId;
    juce::String category, action, label; // an empty label: none
    std::int64_t value = 0;
    juce::String screenName;               // the tracker's screen-name field when sent
};

class AnalyticsService;

// A tracker for one analytics property: it takes events, each stamped with
// the tracker's current screen name.
//
// Threads: any thread except the audio thread.
class AnalyticsTracker
{
public:
    const juce::String trackingId;

    // The identifier of this installation as the service knows it.
    juce::String clientId() const { return client; }

    void setScreenName (const juce::String& name);
    juce::String screenName() const;

    void send (const juce::String& category, const juce::String& action, const juce::String& label, std::int64_t value);

private:
    friend class AnalyticsService;
    AnalyticsTracker (AnalyticsService& owner, juce::String trackingId, juce::String clientId);

    AnalyticsService& service;
    const juce::String client;
    mutable std::mutex lock;
    juce::String screen; // guarded by lock
};

// The analytics service: trackers, the dispatch settings and the record of
// what was sent. Nothing leaves the machine: each call is written to the log
// (juce::Logger) and each event kept in the record, in the order sent.
//
// Threads: any thread except the audio thread. The event observer is called
// on the sending thread, after the event is recorded and outside the
// service's lock.
class AnalyticsService
{
public:
    enum class LogLevel { none, error, warning, info, verbose };

    static AnalyticsService& sharedInstance();

    // A tracker for the property; it becomes the default tracker.
    std::shared_ptr<AnalyticsTracker> trackerWithTrackingId (const juce::String& trackingId);
    std::shared_ptr<AnalyticsTracker> defaultTracker() const;

    void setTrackUncaughtExceptions (bool track);
    bool tracksUncaughtExceptions() const;
    // Seconds between dispatches of the queued events.
    void setDispatchInterval (double seconds);
    double dispatchInterval() const;
    void setLogLevel (LogLevel level);
    LogLevel logLevel() const;

    std::vector<AnalyticsEvent> sentEvents() const;
    // Forgets the record; the trackers and settings stay.
    void clearRecord();
    // Told of every event sent (none: nobody). For tests that act while an
    // event is on its way.
    void setEventObserver (std::function<void (const AnalyticsEvent&)> observer);

private:
    friend class AnalyticsTracker;
    AnalyticsService() = default;
    void record (AnalyticsEvent event);

    mutable std::mutex lock;
    std::shared_ptr<AnalyticsTracker> tracker;
    bool trackExceptions = false;
    double interval = 120.0;
    LogLevel level = LogLevel::warning;
    std::vector<AnalyticsEvent> events;
    std::function<void (const AnalyticsEvent&)> observer;
};

} // namespace platform
