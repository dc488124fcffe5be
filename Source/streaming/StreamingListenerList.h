#pragma once

#include "StreamingListener.h"

#include <mutex>
#include <vector>

namespace streaming
{

// The listeners of one service, each once, in the order they were added.
// A notification calls the last added first. A listener may remove itself or
// another one from within its callback: none is called twice, none beyond
// the end, and one added during a notification is not called by it.
//
// Threads: listeners may be added and removed on any thread while
// notifications run on others. The array is guarded by a recursive lock that
// a notification holds while it calls out, so once removeListener returns
// (on a thread other than a notifying one) the listener is not called again
// and may be deleted. A callback must not wait for another thread that adds
// or removes listeners of the same service.
class StreamingListenerList
{
public:
    virtual ~StreamingListenerList() = default;

    void addListener (StreamingListener* listener);
    void removeListener (StreamingListener* listener);
    int getNumListeners() const;

    template <typename Callback>
    void call (Callback&& callback)
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        // The listeners present when the notification starts, each called
        // only while it is still registered.
        const auto present = listeners;
        for (auto i = present.size(); i > 0; --i)
            if (contains (present[i - 1]))
                callback (*present[i - 1]);
    }

private:
    bool contains (StreamingListener* listener) const;

    mutable std::recursive_mutex lock;
    std::vector<StreamingListener*> listeners;
};

} // namespace streaming
