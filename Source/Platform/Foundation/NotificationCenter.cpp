/*
 * Delivers named notifications synchronously from one list of registrations. A post copies the
 * matching registrations while holding listLock, lets go of it, then calls each handler under that
 * registration's own callLock. Removal takes entries out of the list first, then clears their
 * active flag and passes through callLock, so a call that a running post has already lined up is
 * either skipped or waited for.
 */
#include "NotificationCenter.h"

#include <atomic>

namespace platform
{

// Shared ownership lets a registration that a post has copied outlive its removal from the list,
// with its lock and flag still usable.
struct NotificationCenter::Registration
{
    const void* observer = nullptr;
    juce::String name;
    const void* object = nullptr;
    Handler handler;

    // Cleared by removal; read before every call. Acquire/release pairs the
    // clearing with the wait on callLock below.
    std::atomic<bool> active { true };

    // Held while the handler runs; recursive so that a handler may remove its
    // own observer on the posting thread.
    std::recursive_mutex callLock;
};

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers may unregister from static destructors.
    static auto* centre = new NotificationCenter();
    return *centre;
}

void NotificationCenter::addObserver (const void* observer, const juce::String& name, const void* object,
                                      Handler handler)
{
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = name;
    registration->object = object;
    registration->handler = std::move (handler);

    // Taken only once the registration is filled in, so a post cannot see one half set up.
    const std::lock_guard<std::mutex> lock (listLock);
    registrations.push_back (std::move (registration));
}

void NotificationCenter::removeObserver (const void* observer) { removeMatching (observer, nullptr); }

void NotificationCenter::removeObserver (const void* observer, const juce::String& name)
{
    removeMatching (observer, &name);
}

// A null name matches every registration of the observer. Duplicates all go: an observer added
// twice under one name loses both.
void NotificationCenter::removeMatching (const void* observer, const juce::String* name)
{
    std::vector<std::shared_ptr<Registration>> removed;
    {
        const std::lock_guard<std::mutex> lock (listLock);
        for (auto it = registrations.begin(); it != registrations.end();)
        {
            if ((*it)->observer == observer && (name == nullptr || (*it)->name == *name))
            {
                // Keeps the registration alive past the erase, so its handler, and whatever that
                // captured, is not destroyed while listLock is held.
                removed.push_back (*it);
                it = registrations.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    for (auto& registration : removed)
    {
        // Cleared before the wait: a post blocked on callLock then finds false when it gets in.
        // The other order would let it call the handler after removal had returned.
        registration->active.store (false, std::memory_order_release);
        // Waits for a call in progress on another thread to finish.
        const std::lock_guard<std::recursive_mutex> wait (registration->callLock);
    }
}

void NotificationCenter::post (const juce::String& name, const void* object, const juce::NamedValueSet& userInfo)
{
    // A snapshot, so an observer added by a handler during this post is first called by the next
    // one.
    std::vector<std::shared_ptr<Registration>> matching;
    {
        const std::lock_guard<std::mutex> lock (listLock);
        for (auto& registration : registrations)
            if (registration->name == name && (registration->object == nullptr || registration->object == object))
                matching.push_back (registration);
    }

    const Notification notification { name, object, userInfo };

    for (auto& registration : matching)
    {
        const std::lock_guard<std::recursive_mutex> calling (registration->callLock);
        if (registration->active.load (std::memory_order_acquire))
            registration->handler (notification);
    }
}

} // namespace platform
