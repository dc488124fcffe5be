#pragma once

#include "Client.h"
#include "EtagTable.h"
#include "Services.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace beatport
{

class DataStore;

// Keeps the pages of the user's playlists on and off line: fetches a
// playlist's pages 20 items at a time, stores each body as
// "<id>.<page>.txt" in the playlist folder, remembers the playlist's ETag,
// goes on to fetch the rest once the first page has arrived, and answers
// from the page files on 304, on network failures and while offline. A 200
// page that is not JSON ends the job with status 10.
//
// Threads: queue_page on any thread; the "bp-sdk playlists" thread starts
// jobs; completions on the transport's workers. Answers are called with the
// job-table mutex held.
class PlaylistManager
{
public:
    PlaylistManager (Services& services, DataStore& store, std::string folder, client* owner, std::function<bool()> isOffline);
    ~PlaylistManager();

    PlaylistManager (const PlaylistManager&) = delete;
    PlaylistManager& operator= (const PlaylistManager&) = delete;

    void queue_page (long long playlistId, unsigned page, QueryCallback callback, void* user);

    // Removes the page files of a playlist ("<id>.<digits>.txt", the dot
    // matching any character).
    void delete_page_files (long long playlistId);

private:
    struct PageRequest
    {
        int kind = 1; // 0 stop, 1 page
        long long playlistId = 0;
        unsigned page = 1;
        QueryCallback callback = nullptr;
        void* user = nullptr;
    };
    struct Job
    {
        int state = 0;
        std::vector<bool> received;
        std::multimap<unsigned, PageRequest> pending;
    };

    void run();
    void get_page (long long playlistId, unsigned page);
    void completed (long long playlistId, unsigned page, request* sent, Response& reply);
    void answerFromFiles (Job& job, query::status fallback);
    void finishJob (long long playlistId, Job& job, int status, request* sent, const char* text, json* root);
    std::string pagePath (long long playlistId, unsigned page) const;

    Services& services;
    EtagTable etags;
    const std::string folder;
    client* const owner;
    std::function<bool()> isOffline;
    std::mutex queueLock;
    std::condition_variable queueSignal;
    std::deque<PageRequest> queue;
    std::recursive_mutex jobLock;
    std::unordered_map<long long, Job> jobs;
    // Cleared (under the job lock) when the manager goes; completions that
    // finish later find it so and do nothing.
    std::shared_ptr<bool> alive;
    std::thread thread;
};

} // namespace beatport
