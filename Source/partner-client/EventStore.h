#pragma once

#include "Services.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace beatport
{

// Play and session events kept as files ("<seconds>.<random>.ev.txt" in the
// user's "ev" folder, written under a temporary name and renamed) and sent
// one by one while the sending condition holds (the user is logged in). A
// file is deleted only when the service has answered 2xx, or refused it
// with 4xx; after a transport failure or a 5xx it stays and is sent again
// at the next round (every `retryMs`, or when an event is stored).
//
// Threads: store() on any thread; the sender thread sends; replies arrive on
// the transport's workers. The destructor waits for the sender.
class EventStore
{
public:
    EventStore (Services& services, std::string folder, std::function<bool()> canSend, long retryMs = 60000);
    ~EventStore();

    EventStore (const EventStore&) = delete;
    EventStore& operator= (const EventStore&) = delete;

    void store (const std::string& path, const std::string& payload);
    void wake();

    // The request path and the compact payload of an event file's text;
    // false (with the log line's wording in `problem`) when it is none.
    static bool read_event (const std::string& text, std::string& uri, std::string& payload, std::string& problem);

private:
    // Shared with the replies, which may arrive after the store is gone.
    struct State
    {
        std::mutex lock;
        std::condition_variable signal;
        bool stopping = false;
        bool woken = false;
        std::set<std::string> inFlight;
        std::set<std::string> failedThisRound;
    };

    void run();
    bool sendFile (const std::string& path);
    static void replied (const std::shared_ptr<State>& state, const PartnerLog::Logger& logger, const std::string& path, int status);

    Services& services;
    const std::string folder;
    const std::function<bool()> canSend;
    const long retryMs;
    std::shared_ptr<State> state = std::make_shared<State>();
    std::thread thread;
};

} // namespace beatport
