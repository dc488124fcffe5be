/*
 * Queues events as files in a folder and sends them from a background thread. store() writes a
 * file and wakes run(), which picks a file that is neither in flight nor failed in this round and
 * hands it to sendFile(). The answer comes back through replied(), which deletes the file or marks
 * it failed. The folder itself is the queue, so unsent events survive a restart; the two sets in
 * the shared state, guarded by its lock, only steer the current run.
 */
#include "EventStore.h"

#include "FileHelpers.h"
#include "Json.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>

namespace beatport
{

namespace
{
constexpr const char* kSuffix = ".ev.txt";
} // namespace

EventStore::EventStore (Services& s, std::string eventFolder, std::function<bool()> sendingCondition, long retryPeriodMs)
    : services (s), folder (std::move (eventFolder)), canSend (std::move (sendingCondition)), retryMs (retryPeriodMs)
{
    thread = std::thread ([this] { run(); });
}

EventStore::~EventStore()
{
    {
        const std::lock_guard<std::mutex> guard (state->lock);
        state->stopping = true;
        state->signal.notify_one();
    }
    thread.join();
}

void EventStore::store (const std::string& path, const std::string& payload)
{
    // Gives a name such as 1700000000.48213.ev.txt. While it is being written the name ends in
    // .tmp, so run() passes over it.
    const auto file = fmt::format ("{}/{}.{}{}", folder, os::now(), os::random_number (10000, 99999), kSuffix);
    // Both values go in verbatim: path must need no JSON escaping, and payload must be a JSON
    // object for read_event() to accept the file.
    if (os::write_file (file, fmt::format ("{{\"uri\":\"{}\",\"payload\":{}}}", path, payload), true) == 0)
        services.logger->error ("Failed to write event {}.", file);
    wake();
}

void EventStore::wake()
{
    const std::lock_guard<std::mutex> guard (state->lock);
    state->woken = true;
    state->failedThisRound.clear();
    state->signal.notify_one();
}

void EventStore::run()
{
    // Held while listing and sending, and released only inside wait_for(), so a wake() cannot fall
    // between the listing and the wait and get lost.
    std::unique_lock<std::mutex> guard (state->lock);
    while (! state->stopping)
    {
        std::string next;
        if (canSend())
            for (const auto& name : os::list_folder (folder))
            {
                const auto path = os::join (folder, name);
                if (os::ends_with (name, kSuffix) && state->inFlight.count (path) == 0 && state->failedThisRound.count (path) == 0)
                {
                    next = path;
                    break;
                }
            }
        if (! next.empty())
        {
            sendFile (next);
            continue;
        }
        state->woken = false;
        // A timeout starts a new round and makes failed files eligible again; wake() clears the
        // set itself.
        if (! state->signal.wait_for (guard, std::chrono::milliseconds (retryMs), [this] { return state->stopping || state->woken; }))
            state->failedThisRound.clear();
    }
}

bool EventStore::read_event (const std::string& text, std::string& uri, std::string& payload, std::string& problem)
{
    if (text.empty())
    {
        problem = "Failed to read event {}.";
        return false;
    }
    json_unique_ptr root (json_parse (text.c_str()));
    if (root == nullptr)
    {
        problem = "Failed to parse event {}.";
        return false;
    }
    const json* uriNode = json_get_string (root.get(), "uri");
    const json* payloadNode = json_get_object (root.get(), "payload");
    char* printed = payloadNode != nullptr ? json_print (payloadNode) : nullptr;
    if (uriNode == nullptr || printed == nullptr)
    {
        // Only the uri may be missing, so printed can still own memory here; free() accepts null.
        std::free (printed);
        problem = "Failed to get uri & payload of event {}.";
        return false;
    }
    uri = uriNode->stringValue;
    payload = printed;
    std::free (printed);
    return true;
}

bool EventStore::sendFile (const std::string& path)
{
    std::string text, uri, payload, problem;
    if (! os::read_file (path, text))
        text.clear();
    if (read_event (text, uri, payload, problem))
    {
        // run() holds the state lock that guards this set. The mark keeps it from picking the same
        // file again before the reply.
        state->inFlight.insert (path);
        services.http.send (std::make_unique<request> (uri, payload), [shared = state, logger = services.logger, path] (request*, Response& reply) {
            replied (shared, logger, path, reply.status);
        });
        return true;
    }
    services.logger->error (fmt::runtime (problem), path);
    // A file that holds no event has to go, since run() lists the folder again at once and would
    // keep picking it.
    os::remove_file (path);
    return false;
}

void EventStore::replied (const std::shared_ptr<State>& state, const PartnerLog::Logger& logger, const std::string& path, int status)
{
    // Accepted (2xx) or refused for good (4xx): the event is done. A
    // transport failure or a server error keeps it for the next round.
    const bool done = (status >= 200 && status < 300) || (status >= 400 && status < 500);
    // 204 and 404 remove the file; 503, or a curl code such as 28 for a timeout, keeps it. Removal
    // comes before the path leaves inFlight, otherwise run() could find the file again and send it
    // twice.
    if (done)
        os::remove_file (path);
    if (status >= 200 && status < 300)
        logger->debug ("API accepted event ({}): {}", Response::textOf (status), path);
    else
        logger->error ("API rejected event ({}): {}", Response::textOf (status), path);
    const std::lock_guard<std::mutex> guard (state->lock);
    state->inFlight.erase (path);
    if (! done)
        state->failedThisRound.insert (path);
    else
        state->signal.notify_one();
}

} // namespace beatport
