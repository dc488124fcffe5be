#pragma once

#include "Source/streaming/SoundCloud/SoundCloudAuth.h"
#include "Source/streaming/SoundCloud/SoundCloudService.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace streamingtest
{

// A SoundCloud client configured against a loopback server: the API at the
// server's root, the partner API under "/partner", the web site's log-in
// page under "/connect", credentials in a secret folder of a temporary
// folder, and a clock the test sets (ms since the epoch).
struct SoundCloudFixture
{
    SoundCloudFixture()
    {
        auto* self = this;
        auth = std::make_unique<soundcloud::SoundCloudAuth> (config(), &secrets, [self] { return self->nowMs.load(); });
    }

    soundcloud::SoundCloudAuth::Config config() const
    {
        soundcloud::SoundCloudAuth::Config c;
        c.clientId = "ClientId0123456789abcdefABCDEF01";
        c.clientSecret = "FakeSecretXyz0123456789abcdefABC";
        c.redirectUri = "wsyi-z5rgt9nj://soundcloud.test";
        c.authorizeUrl = juce::String (server.baseUrl()) + "/connect";
        c.apiBaseUrl = server.baseUrl();
        c.partnerApiBaseUrl = juce::String (server.baseUrl()) + "/partner";
        return c;
    }

    std::string url (const std::string& path) const { return server.baseUrl() + path; }

    // The service over a saved token (the server answers the account and
    // its features), initialised and asked to log in.
    std::unique_ptr<streaming::SoundCloudService> makeLoggedInService()
    {
        server.replyJson ("/me.json", "{\"id\":3000000000,\"username\":\"dj\"}");
        server.replyJson ("/partner/me/features", "{\"features\":{\"content_high_tier\":true}}");
        EXPECT_TRUE (auth->readTokenResponse (tokenReply ("Access", "Refresh", 3600)));
        auth->setAuthorizationCode ("c");
        EXPECT_TRUE (auth->save());
        streaming::SoundCloudService::Setup setup;
        setup.config = config();
        setup.secrets = &secrets;
        setup.clock = [this] { return nowMs.load(); };
        auto service = std::make_unique<streaming::SoundCloudService> (setup);
        service->initialise();
        service->requestLogIn (false);
        return service;
    }

    // A token reply of the service.
    static std::string tokenReply (const std::string& access, const std::string& refresh, int expiresInSeconds)
    {
        return "{\"access_token\":\"" + access + "\",\"expires_in\":" + std::to_string (expiresInSeconds)
               + ",\"scope\":\"*\",\"refresh_token\":\"" + refresh + "\"}";
    }

    testkit::LoopbackServer server;
    testkit::TemporaryFolder folder;
    platform::SecretStore secrets { folder.file ("Secrets") };
    std::atomic<juce::int64> nowMs { 1700000000000 };
    std::unique_ptr<soundcloud::SoundCloudAuth> auth;
};

} // namespace streamingtest
