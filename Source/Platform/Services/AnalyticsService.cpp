/*
 * Hands out trackers and keeps what they send. An event starts in a tracker, which stamps it with
 * its id and current screen name, and ends in the service, which logs it, appends it to the record
 * and tells the observer. Tracker and service each guard their own state with their own mutex, and
 * logging is done with neither held.
 */
#include "AnalyticsService.h"

namespace platform
{

namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog ("analytics: " + line);
}
} // namespace

AnalyticsTracker::AnalyticsTracker (AnalyticsService& owner, juce::String id, juce::String clientIdentifier)
    : trackingId (std::move (id)), service (owner), client (std::move (clientIdentifier))
{
}

void AnalyticsTracker::setScreenName (const juce::String& name)
{
    const std::lock_guard<std::mutex> held (lock);
    screen = name;
}

juce::String AnalyticsTracker::screenName() const
{
    const std::lock_guard<std::mutex> held (lock);
    return screen;
}

void AnalyticsTracker::send (const juce::String& category, const juce::String& action, const juce::String& label,
                             std::int64_t value)
{
    // The screen name is read under the tracker's lock, which is released again before record()
    // takes the service's, so the two locks are not nested here.
    service.record ({ trackingId, category, action, label, value, screenName() });
}

AnalyticsService& AnalyticsService::sharedInstance()
{
    static AnalyticsService service;
    return service;
}

std::shared_ptr<AnalyticsTracker> AnalyticsService::trackerWithTrackingId (const juce::String& trackingId)
{
    // Built with `new` because the constructor is private and out of make_shared's reach. Each
    // call draws a fresh random client identifier, even for a tracking id used before; earlier
    // trackers keep working, but are no longer the default.
    std::shared_ptr<AnalyticsTracker> made (new AnalyticsTracker (*this, trackingId, juce::Uuid().toDashedString()));
    {
        const std::lock_guard<std::mutex> held (lock);
        tracker = made;
    }
    log ("tracker for " + trackingId + ", client " + made->clientId());
    return made;
}

std::shared_ptr<AnalyticsTracker> AnalyticsService::defaultTracker() const
{
    const std::lock_guard<std::mutex> held (lock);
    return tracker;
}

void AnalyticsService::setTrackUncaughtExceptions (bool track)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        trackExceptions = track;
    }
    log (juce::String ("uncaught exceptions ") + (track ? "reported" : "not reported"));
}

bool AnalyticsService::tracksUncaughtExceptions() const
{
    const std::lock_guard<std::mutex> held (lock);
    return trackExceptions;
}

void AnalyticsService::setDispatchInterval (double seconds)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        interval = seconds;
    }
    log ("dispatch interval " + juce::String (seconds) + " s");
}

double AnalyticsService::dispatchInterval() const
{
    const std::lock_guard<std::mutex> held (lock);
    return interval;
}

void AnalyticsService::setLogLevel (LogLevel newLevel)
{
    const std::lock_guard<std::mutex> held (lock);
    level = newLevel;
}

AnalyticsService::LogLevel AnalyticsService::logLevel() const
{
    const std::lock_guard<std::mutex> held (lock);
    return level;
}

std::vector<AnalyticsEvent> AnalyticsService::sentEvents() const
{
    const std::lock_guard<std::mutex> held (lock);
    return events;
}

void AnalyticsService::clearRecord()
{
    const std::lock_guard<std::mutex> held (lock);
    events.clear();
}

void AnalyticsService::setEventObserver (std::function<void (const AnalyticsEvent&)> newObserver)
{
    const std::lock_guard<std::mutex> held (lock);
    observer = std::move (newObserver);
}

void AnalyticsService::record (AnalyticsEvent event)
{
    // Empty parts are left out: category "deck", action "play", no label, value 1 and screen
    // "Main" give "event deck / play = 1 on Main".
    log ("event " + event.category + " / " + event.action + (event.label.isEmpty() ? "" : " / " + event.label) + " = "
         + juce::String (event.value) + (event.screenName.isEmpty() ? "" : " on " + event.screenName));
    // The observer is copied under the lock and called after it is released. The mutex is not
    // recursive, so an observer calling sentEvents() or setEventObserver() with it held would
    // deadlock.
    std::function<void (const AnalyticsEvent&)> told;
    {
        const std::lock_guard<std::mutex> held (lock);
        events.push_back (event);
        told = observer;
    }
    if (told)
        told (event);
}

} // namespace platform
