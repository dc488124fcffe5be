#pragma once

#include "PartnerFixture.h"

#include "Source/partner-client/Client.h"
#include "Source/partner-client/Json.h"
#include "Source/partner-client/Request.h"
#include "support/TemporaryFolder.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace partnertest
{

// What a query callback received.
struct Answer
{
    int status = -100;
    std::string text, json, next, previous;
    int count = 0, per_page = 0, page = 0, pages = 0;
};

// Collects answers of queries and playlist pages.
struct Answers
{
    std::mutex lock;
    std::vector<Answer> list;

    static void callback (beatport::client*, void* user, beatport::request*, beatport::query::status status, const char* text,
                          beatport::json* root, const char* next, const char* previous, int count, int per_page, int page, int pages)
    {
        auto& self = *static_cast<Answers*> (user);
        Answer answer;
        answer.status = status;
        answer.text = text != nullptr ? text : "";
        if (root != nullptr)
        {
            char* printed = beatport::json_print (root);
            answer.json = printed;
            std::free (printed);
        }
        answer.next = next != nullptr ? next : "";
        answer.previous = previous != nullptr ? previous : "";
        answer.count = count;
        answer.per_page = per_page;
        answer.page = page;
        answer.pages = pages;
        const std::lock_guard<std::mutex> guard (self.lock);
        self.list.push_back (answer);
    }

    std::size_t size()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return list.size();
    }
    std::vector<Answer> all()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return list;
    }
};

// A partner client against a loopback server that plays the service: the
// token endpoint hands out "access-N"/"refresh-N", the account is user 77
// (deck limit 2, full tracks, quality ".256k.", locker of 5).
class ClientFixture
{
public:
    static constexpr const char* kClientId = "Cl1entIdAbcdefghij0123456789KLMNOPQRSTuv";
    static constexpr const char* kRedirect = "ovyp-x6twa3mk://beatport.test";

    explicit ClientFixture (bool tls = false)
        : server (tls ? testkit::LoopbackServer::Tls::matchingHost : testkit::LoopbackServer::Tls::none), trust (server, tls)
    {
        server.handle ("/auth/o/token/", [this] (const testkit::LoopbackServer::Request& request) {
            (void) request;
            tokenRequests.fetch_add (1);
            if (const int delay = tokenDelayMs.load(); delay > 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (delay));
            // A held reply waits for the test to let it go (bounded, so that a
            // failed test never leaves the server's thread waiting for ever).
            for (int waited = 0; holdTokens.load() && waited < 120000; waited += 5)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            testkit::LoopbackServer::Reply reply;
            reply.status = tokenStatus.load();
            if (reply.status != 200)
                reply.body = tokenErrorBody;
            else
            {
                const auto n = std::to_string (++issued);
                reply.body = "{\"access_token\":\"access-" + n + "\",\"refresh_token\":\"refresh-" + n + "\",\"token_type\":\"Bearer\"}";
            }
            return reply;
        });
        setAccount ("{\"id\":77,\"username\":\"dj\",\"deck_limit\":2,\"full_track\":true,\"quality_index\":2,\"locker_capacity\":5}");
    }

    void setAccount (const std::string& body, int status = 200) { server.replyJson ("/my/account/", body, status); }

    std::string dataFolder() const { return folder.get().getFullPathName().toStdString() + "/bp"; }
    std::string userFolder() const { return dataFolder() + "/77"; }

    beatport::PartnerConfig settings (bool debug = false) const { return configFor (server, debug); }

    void makeClient (bool debug = false)
    {
        client = std::make_unique<beatport::client> (0, kClientId, &ClientFixture::onEvent, this, kRedirect, dataFolder().c_str(), settings (debug));
    }

    static void onEvent (beatport::client*, void* user, beatport::partnerEvent event, const char* text)
    {
        auto& self = *static_cast<ClientFixture*> (user);
        const std::lock_guard<std::mutex> guard (self.eventLock);
        self.events.emplace_back ((int) event, text != nullptr ? text : "");
    }

    std::vector<std::pair<int, std::string>> eventList()
    {
        const std::lock_guard<std::mutex> guard (eventLock);
        return events;
    }
    bool hasEvent (int kind)
    {
        for (const auto& [event, text] : eventList())
            if (event == kind)
                return true;
        return false;
    }

    bool logIn (const char* code = "C0deXyz")
    {
        client->login_with_code (code);
        return waitFor ([this] { return hasEvent (0) || hasEvent (3); }) && client->user_state.load() == beatport::loggedIn;
    }

    testkit::TemporaryFolder folder;
    testkit::LoopbackServer server;
    TrustServer trust;
    std::atomic<int> tokenStatus { 200 };
    std::string tokenErrorBody = "{}";
    std::atomic<int> tokenRequests { 0 };
    std::atomic<int> tokenDelayMs { 0 };
    std::atomic<bool> holdTokens { false }; // token replies wait while set
    std::atomic<int> issued { 0 };
    std::mutex eventLock;
    std::vector<std::pair<int, std::string>> events;
    std::unique_ptr<beatport::client> client;
};

} // namespace partnertest
