#pragma once

#include "Source/streaming/StreamingListener.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

namespace djstream
{

// Collects what a streaming service reports of a log-in ("login",
// "error N", "logout") and the redirects that arrive for its page.
//
// Threads: the service reports on its own threads, the redirects come from
// the open-URL channel's; the tool's main thread reads under the lock.
struct LoginWatch : streaming::StreamingListener
{
    void didLogin() override { finish ("login"); }
    void didLoginError (streaming::SignInErrorType type) override { finish ("error " + std::to_string ((int) type)); }
    void didLogout() override { finish ("logout"); }

    void finish (std::string what)
    {
        const std::lock_guard<std::mutex> guard (lock);
        outcome = std::move (what);
        changed.notify_all();
    }

    void deliver (const juce::String& url)
    {
        const std::lock_guard<std::mutex> guard (lock);
        redirects.push_back (url);
        changed.notify_all();
    }

    std::string currentOutcome()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return outcome;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::string outcome;
    std::deque<juce::String> redirects;
};

} // namespace djstream
