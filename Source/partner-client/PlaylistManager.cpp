/*
 * Fetches, stores and answers playlist pages, with one job per playlist id; id 0 is the list of
 * playlists itself. queue_page hands a request to the worker in run, which adds it to the job and
 * calls get_page if the job is new. Each reply goes to completed, which answers the waiting
 * callers and asks for the next page until none is left and finishJob drops the job, so a job has
 * one request under way at a time. jobLock guards the jobs and queueLock the queue; where both are
 * held, jobLock is taken first.
 */
#include "PlaylistManager.h"

#include "DataStore.h"
#include "FileHelpers.h"
#include "Json.h"
#include "PagingFields.h"

#include <fmt/format.h>
#include <pthread.h>

#include <algorithm>
#include <cctype>

namespace beatport
{

namespace
{
constexpr const char* kResource = "playlist";

// The ETag header's value: after the first colon, leading spaces skipped,
// trailing characters dropped until a letter, digit or double quote ends it.
bool etagOf (const std::vector<std::string>& headers, std::string& value)
{
    for (const auto& line : headers)
    {
        if (line.find ("ETag") == std::string::npos)
            continue;
        const auto colon = line.find (':');
        value = colon == std::string::npos ? std::string() : line.substr (colon + 1);
        // A line ETag: "abc" with its line break leaves "abc", quotes included. If there are only
        // spaces, npos makes this erase empty the value.
        value.erase (0, value.find_first_not_of (' '));
        while (! value.empty() && ! std::isalnum ((unsigned char) value.back()) && value.back() != '"')
            value.pop_back();
        return true;
    }
    return false;
}
} // namespace

PlaylistManager::PlaylistManager (Services& s, DataStore& store, std::string playlistFolder, client* clientOwner, std::function<bool()> offline)
    : services (s), etags (store), folder (std::move (playlistFolder)), owner (clientOwner), isOffline (std::move (offline)),
      alive (std::make_shared<bool> (true))
{
    thread = std::thread ([this] { run(); });
}

PlaylistManager::~PlaylistManager()
{
    {
        const std::lock_guard<std::mutex> guard (queueLock);
        // Requests still waiting are dropped without an answer, so that the stop item is the next
        // one run takes.
        queue.clear();
        PageRequest stop;
        stop.kind = 0;
        queue.push_back (stop);
        queueSignal.notify_one();
    }
    thread.join();
    const std::lock_guard<std::recursive_mutex> guard (jobLock);
    *alive = false;
}

void PlaylistManager::queue_page (long long playlistId, unsigned page, QueryCallback callback, void* user)
{
    PageRequest item;
    item.playlistId = playlistId;
    item.page = page == 0 ? 1 : page;
    item.callback = callback;
    item.user = user;
    const std::lock_guard<std::mutex> guard (queueLock);
    queue.push_back (item);
    queueSignal.notify_one();
}

std::string PlaylistManager::pagePath (long long playlistId, unsigned page) const { return fmt::format ("{}/{}.{}.txt", folder, playlistId, page); }

void PlaylistManager::run()
{
    sched_param parameter {};
    parameter.sched_priority = sched_get_priority_min (SCHED_OTHER);
    pthread_setschedparam (pthread_self(), SCHED_OTHER, &parameter);
    pthread_setname_np (pthread_self(), "bp-sdk playlists");
    for (;;)
    {
        PageRequest item;
        {
            // Released before jobLock is taken: finishJob locks queueLock while jobLock is held,
            // so nesting them the other way round here could deadlock.
            std::unique_lock<std::mutex> guard (queueLock);
            queueSignal.wait (guard, [this] { return ! queue.empty(); });
            item = queue.front();
            queue.pop_front();
        }
        if (item.kind == 0)
            return;
        if (item.kind != 1)
            continue;
        const std::lock_guard<std::recursive_mutex> guard (jobLock);
        // Asked before operator[] adds the job. An existing job already has a request under way,
        // and its completion picks up the page added here.
        const bool created = jobs.count (item.playlistId) == 0;
        auto& job = jobs[item.playlistId];
        job.pending.emplace (item.page, item);
        if (created)
            get_page (item.playlistId, item.page);
    }
}

// Expects jobLock to be held. While offline, the callers are answered from the page files and the
// job ends at once, without a request.
void PlaylistManager::get_page (long long playlistId, unsigned page)
{
    const auto found = jobs.find (playlistId);
    if (found == jobs.end())
    {
        services.logger->error ("No job for playlist {}", playlistId);
        return;
    }
    auto& job = found->second;
    if (isOffline())
    {
        answerFromFiles (job, query::offline);
        return finishJob (playlistId, job, query::offline, nullptr, "", nullptr);
    }
    // In state 1 the old page files are gone, so a 304 would have nothing to answer from; the
    // remaining pages are fetched without a condition.
    const std::string etag = job.state == 1 ? std::string() : etags.get (playlistId, kResource);
    auto pageRequest = std::make_unique<request> (playlistId != 0 ? fmt::format ("/my/playlists/{}/tracks/", playlistId) : "/my/playlists/");
    if (playlistId != 0 && ! etag.empty())
        pageRequest->add_header ("If-None-Match", etag);
    pageRequest->add_param ("page", std::to_string (page));
    pageRequest->add_param ("per_page", "20");
    // The reply may come after the manager is gone, so the weak pointer is tried before jobLock,
    // itself a member, is touched.
    std::weak_ptr<bool> living = alive;
    services.http.send (std::move (pageRequest), [this, living, playlistId, page] (request* sent, Response& reply) {
        const auto flag = living.lock();
        if (flag == nullptr)
            return;
        const std::lock_guard<std::recursive_mutex> guard (jobLock);
        if (*flag)
            completed (playlistId, page, sent, reply);
    });
}

void PlaylistManager::completed (long long playlistId, unsigned page, request* sent, Response& reply)
{
    const auto found = jobs.find (playlistId);
    if (found == jobs.end())
        return;
    auto& job = found->second;
    json_unique_ptr root;
    if (reply.status < 100 || reply.status == 304)
        answerFromFiles (job, query::cannotConnect);
    else if (reply.status == 200)
    {
        root.reset (json_parse (reply.body.c_str()));
        if (root == nullptr)
        {
            // A page that is not JSON cannot be stored or paged: the job ends.
            services.logger->error ("Failed to get playlist {} page {}: {}", playlistId, page, "not JSON");
            return finishJob (playlistId, job, query::otherError, sent, reply.body.c_str(), nullptr);
        }
        auto fields = PagingFields::parse (root.get(), services.http.base_url());
        // The first 200 of a job replaces the stored playlist. The old files have to go before the
        // new page is written, or that page would be deleted with them.
        if (job.state == 0)
        {
            job.state = 1;
            job.received.assign ((std::size_t) std::max (fields.pages, 0), false);
            etags.remove (playlistId, kResource);
            delete_page_files (playlistId);
        }
        os::write_file (pagePath (playlistId, page), reply.body);
        json* results = json_get (root.get(), "results");
        const auto range = job.pending.equal_range (page);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second.callback != nullptr)
                it->second.callback (owner, it->second.user, sent, query::ok, reply.body.c_str(), results != nullptr ? results : root.get(),
                                     fields.hasNext ? fields.next.c_str() : nullptr, fields.hasPrevious ? fields.previous.c_str() : nullptr,
                                     fields.count, fields.per_page, fields.page, fields.pages);
        if (page >= 1 && page <= job.received.size())
            job.received[page - 1] = true;
        job.pending.erase (page);
        // Pages that callers wait for go first, lowest number first, then the gaps. If page 2 of 4
        // came first and nobody waits, the order is 1, 3, 4; then next stays 0 and the job ends.
        unsigned next = 0;
        if (! job.pending.empty())
            next = job.pending.begin()->first;
        else
            for (std::size_t i = 0; i < job.received.size() && next == 0; ++i)
                if (! job.received[i])
                    next = (unsigned) i + 1;
        if (next != 0)
            return get_page (playlistId, next);
    }
    else
        services.logger->error ("Failed to get playlist {} page {}: {}", playlistId, page, reply.status_text);

    if (root == nullptr)
        root.reset (json_parse (reply.body.c_str()));
    // A 200 gets this far only when no page is left, so its ETag is stored after the last page was
    // written.
    std::string etag;
    if (etagOf (reply.headers, etag))
        etags.put (playlistId, kResource, etag);
    finishJob (playlistId, job, PagingFields::status_of (reply.status), sent, reply.body.c_str(), root.get());
}

// A page found on file is answered with status -1 and no request; one that is missing or does not
// parse gets the fallback status and -1 for the counts. The texts live for one turn of the loop,
// so a callback must not keep the pointers.
void PlaylistManager::answerFromFiles (Job& job, query::status fallback)
{
    for (auto& [page, item] : job.pending)
    {
        std::string text;
        json_unique_ptr root;
        if (os::read_file (pagePath (item.playlistId, page), text))
            root.reset (json_parse (text.c_str()));
        if (item.callback == nullptr)
            continue;
        if (root != nullptr)
        {
            const auto fields = PagingFields::parse (root.get(), services.http.base_url());
            item.callback (owner, item.user, nullptr, (query::status) -1, text.c_str(), root.get(), fields.hasNext ? fields.next.c_str() : nullptr,
                           fields.hasPrevious ? fields.previous.c_str() : nullptr, fields.count, fields.per_page, fields.page, fields.pages);
        }
        else
            item.callback (owner, item.user, nullptr, fallback, nullptr, nullptr, nullptr, nullptr, -1, -1, -1, -1);
    }
    job.pending.clear();
}

void PlaylistManager::finishJob (long long playlistId, Job& job, int status, request* sent, const char* text, json* root)
{
    for (auto& [page, item] : job.pending)
        if (item.callback != nullptr)
            item.callback (owner, item.user, sent, (query::status) status, text, root, nullptr, nullptr, 0, 0, 0, 0);
    job.pending.clear();
    // Taken after the callbacks, which may call queue_page; that locks the same non-recursive
    // mutex.
    const std::lock_guard<std::mutex> guard (queueLock);
    // Destroys the object that job refers to, so a caller must not touch its job after this call.
    jobs.erase (playlistId);
}

void PlaylistManager::delete_page_files (long long playlistId)
{
    // The whole name is the id, any one character, digits, ".txt".
    const auto id = std::to_string (playlistId);
    for (const auto& name : os::list_folder (folder))
    {
        if (name.size() < id.size() + 6 || name.compare (0, id.size(), id) != 0 || ! os::ends_with (name, ".txt"))
            continue;
        // For id 42, "42.7.txt" gives "7" and is removed, while "421.3.txt" gives ".3" and stays.
        // The length check above leaves at least one character here, which matters because all_of
        // is true for an empty text.
        const auto digits = name.substr (id.size() + 1, name.size() - id.size() - 5);
        if (std::all_of (digits.begin(), digits.end(), [] (char c) { return c >= '0' && c <= '9'; }))
            os::remove_file (os::join (folder, name));
    }
}

} // namespace beatport
