#pragma once

#include "SoundCloudFixture.h"
#include "support/ByteGate.h"
#include "Source/streaming/SoundCloud/SoundCloudCompressDataManager.h"
#include "Source/streaming/SoundCloud/SoundCloudDownloadManager.h"
#include "Source/streaming/SoundCloud/SoundCloudService.h"
#include "Source/streaming/StreamingManager.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace streamingtest
{

// What the SoundCloud service tells its listeners, in order.
struct HeardEvents : streaming::StreamingListener
{
    void didLogout() override { add ("logout"); }
    void didStreamError (const juce::String& location) override { add ("stream error " + location.toStdString()); }
    void didDownloadStorageError() override { add ("storage error"); }
    void didDownloadLimitError() override { add ("limit error"); }

    void add (std::string e)
    {
        const std::lock_guard<std::mutex> guard (lock);
        events.push_back (std::move (e));
    }
    std::vector<std::string> take()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return std::move (events);
    }

    std::mutex lock;
    std::vector<std::string> events;
};

// The registry's SoundCloud service over a loopback server, logged in, with
// its download manager. One per process (the registry holds one service for
// the program's life), so the suites that use it run each case alone.
struct SoundCloudDownloadWorld : SoundCloudFixture
{
    // How the installed service is made ready: none calls its initialise.
    using Initialiser = std::function<void (streaming::SoundCloudService&)>;

    static SoundCloudDownloadWorld& get (const Initialiser& initialise = {})
    {
        static auto* world = new SoundCloudDownloadWorld (initialise); // lives as long as the registry's service
        return *world;
    }

    streaming::SoundCloudService& service() { return *serviceObject; }
    soundcloud::SoundCloudDownloadManager& manager() { return *soundcloud::SoundCloudDownloadManager::getInstance(); }

    // The play answer of track `id` naming a stream at `mediaPath`.
    void servePlay (juce::int64 id, const std::string& mediaPath)
    {
        server.replyJson ("/partner/tracks/soundcloud:tracks:" + std::to_string (id) + "/play",
                          "{\"media\":{\"http\":\"" + url (mediaPath) + "\"},\"beacons\":{\"play\":\"" + url ("/beacon/play")
                              + "\",\"pause\":\"" + url ("/beacon/pause") + "\",\"stop\":\"" + url ("/beacon/stop") + "\"}}");
    }

    void serveTrack (juce::int64 id, const std::string& bytes, const std::string& extension = "mp3")
    {
        const auto path = "/media/" + std::to_string (id) + "." + extension;
        servePlay (id, path);
        testkit::LoopbackServer::ByteResource resource;
        resource.bytes = bytes;
        server.serveBytes (path, resource);
    }

    // Track `id`'s stream from `bytes`, each piece sent only once `gate`
    // lets it through.
    void serveGatedTrack (juce::int64 id, const std::vector<std::uint8_t>& bytes, testkit::ByteGate& gate,
                          const std::string& extension = "mp3")
    {
        const auto path = "/media/" + std::to_string (id) + "." + extension;
        servePlay (id, path);
        testkit::LoopbackServer::ByteResource resource;
        resource.bytes.assign (bytes.begin(), bytes.end());
        resource.beforeSending = gate.passer();
        server.serveBytes (path, resource);
    }

    void stallTrack (juce::int64 id)
    {
        const auto path = "/media/" + std::to_string (id) + ".mp3";
        servePlay (id, path);
        server.stall (path);
    }

    static juce::String key (juce::int64 id) { return "soundcloud:tracks:" + juce::String (id); }

    HeardEvents heard;

private:
    explicit SoundCloudDownloadWorld (const Initialiser& initialise)
    {
        server.replyJson ("/oauth2/token", tokenReply ("FakeAccessTok", "FakeRefreshTok", 3600));
        server.replyJson ("/me.json", "{\"id\":3000000000,\"username\":\"dj\"}");
        server.replyJson ("/partner/me/features", "{\"features\":{\"content_high_tier\":true}}");
        streaming::SoundCloudService::Setup setup;
        setup.config = config();
        setup.secrets = &secrets;
        auto made = std::make_unique<streaming::SoundCloudService> (setup);
        serviceObject = made.get();
        streaming::StreamingManager::getInstance().installService (streaming::StreamingManager::soundCloudService,
                                                                   std::move (made));
        if (initialise)
            initialise (*serviceObject);
        else
            serviceObject->initialise();
        serviceObject->addListener (&heard);
        serviceObject->logIn ("FakeCode");
    }

    streaming::SoundCloudService* serviceObject = nullptr;
};

} // namespace streamingtest
