#pragma once

#include "partner-client/ClientFixture.h"

#include "Source/streaming/Beatport/BeatportCompressDataManager.h"
#include "Source/streaming/Beatport/BeatportDownloadManager.h"
#include "Source/streaming/Beatport/BeatportService.h"
#include "Source/streaming/StreamingManager.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "support/ByteGate.h"
#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace beatporttest
{

// The registry's Beatport service over a TLS loopback server that plays the
// partner API (user 77, deck limit 2), logged in, with its download manager.
// One per process: the registry holds one service for the program's life, so
// the suites that use it run each case alone.
struct BeatportWorld : partnertest::ClientFixture
{
    static BeatportWorld& get()
    {
        static auto* world = new BeatportWorld(); // lives as long as the registry's service
        return *world;
    }

    streaming::BeatportService& service() { return *serviceObject; }
    beatport::BeatportDownloadManager& manager() { return *beatport::BeatportDownloadManager::getInstance(); }
    static soundcloud::SoundCloudCompressDataManager& store() { return beatport::BeatportCompressDataManager::getInstance(); }

    static juce::String path (juce::int64 id) { return "/v4/catalog/tracks/" + juce::String (id) + "/"; }

    // Serves track `id`'s metadata and bytes; `gate`, when given, paces them.
    void serveTrack (juce::int64 id, const std::string& bytes, testkit::ByteGate* gate = nullptr)
    {
        const auto file = "/files/" + std::to_string (id) + ".m4a";
        server.replyJson ("/catalog/tracks/" + std::to_string (id) + "/download/",
                          "{\"location\":\"" + server.baseUrl() + file + "\",\"length_ms\":30000,\"stream_quality\":\".128k.aac\"}");
        testkit::LoopbackServer::ByteResource resource;
        resource.bytes = bytes;
        resource.pieceBytes = 16384;
        if (gate != nullptr)
            resource.beforeSending = gate->passer();
        server.serveBytes (file, resource);
    }

    testkit::TemporaryFolder defaultsFolder;
    platform::UserDefaults defaults { defaultsFolder.file ("defaults.json") };

private:
    BeatportWorld() : partnertest::ClientFixture (true)
    {
        streaming::BeatportService::Setup setup;
        setup.config = settings();
        // A loaded machine may take long over a TLS handshake under the
        // sanitizers; a slow transfer is not what these tests are about.
        setup.config.values["http_low_speed_timeout"] = "120";
        setup.dataFolder = juce::File (dataFolder());
        setup.defaults = &defaults;
        auto made = std::make_unique<streaming::BeatportService> (setup);
        serviceObject = made.get();
        streaming::StreamingManager::getInstance().installService (streaming::StreamingManager::beatportService,
                                                                   std::move (made));
        // Deleted after the download side at shut-down: the partner client's
        // threads end before the program's statics go.
        struct ShutDown : juce::DeletedAtShutdown
        {
            explicit ShutDown (streaming::BeatportService& s) : service (s) {}
            ~ShutDown() override
            {
                service.shutdown();
                service.getClient()->partner.reset();
            }
            streaming::BeatportService& service;
        };
        new ShutDown (*serviceObject);
        serviceObject->initialise();
        auto loggedIn = [] {
            auto* c = streaming::BeatportService::partnerClient();
            return c != nullptr && c->user_state.load() == beatport::loggedIn;
        };
        // The client's state reads "logged in" just before its thread reports
        // the log-in, and that report records it in the defaults: wait for the
        // report too, or it may land inside a case and undo the case's log-out.
        // A log-in the loaded machine let time out is tried again.
        struct Reports : streaming::StreamingListener
        {
            void didLogin() override { ++logins; }
            void didLoginError (streaming::SignInErrorType) override { ++failures; }
            std::atomic<int> logins { 0 }, failures { 0 };
        } reports;
        serviceObject->addListener (&reports);
        for (int attempt = 0; attempt < 3 && ! (loggedIn() && reports.logins.load() > 0); ++attempt)
        {
            const int before = reports.failures.load();
            if (! loggedIn())
                serviceObject->logIn ("C0deXyz");
            partnertest::waitFor ([&] { return (loggedIn() && reports.logins.load() > 0) || reports.failures.load() > before; });
        }
        serviceObject->removeListener (&reports);
    }

    streaming::BeatportService* serviceObject = nullptr;
};

} // namespace beatporttest
