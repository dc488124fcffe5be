#pragma once

#include "Source/Common/Tools/LogSink.h"
#include "Source/partner-client/Config.h"
#include "Source/partner-client/Json.h"
#include "Source/Platform/Url/UrlSession.h"
#include "support/LoopbackServer.h"

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace partnertest
{

// Collects the lines written to the engine's log sink while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        vqxfrm::LogSink::setHandler ([this] (std::string_view line) {
            const std::lock_guard<std::mutex> guard (lock);
            lines.emplace_back (line);
        });
    }
    ~LogCapture() { vqxfrm::LogSink::setHandler ({}); }

    std::vector<std::string> all() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return lines;
    }

    bool contains (const std::string& text) const
    {
        for (const auto& line : all())
            if (line.find (text) != std::string::npos)
                return true;
        return false;
    }

private:
    mutable std::mutex lock;
    std::vector<std::string> lines;
};

// Makes the system's transfers trust a TLS loopback server's test CA.
struct TrustServer
{
    explicit TrustServer (const testkit::LoopbackServer& server, bool tls)
    {
        auto settings = platform::UrlSession::getSettings();
        previous = settings;
        settings.caFile = tls ? server.caFile() : std::string();
        // A TLS handshake under the sanitizers on a loaded machine may take
        // longer than a user would wait.
        settings.connectTimeoutMs = 60000;
        platform::UrlSession::setSettings (settings);
    }
    ~TrustServer() { platform::UrlSession::setSettings (previous); }
    platform::UrlSettings previous;
};

// Settings of a client against `server`, logging everything (redacted).
inline beatport::PartnerConfig configFor (const testkit::LoopbackServer& server, bool debug = false)
{
    beatport::PartnerConfig config;
    config.values = { { "api_url", server.baseUrl() }, { "log_enable", "true" }, { "log_level", "trace" } };
    if (debug)
        config.values["debug_networking"] = "true";
    return config;
}

// Waits (without a time limit of its own beyond a generous guard) until
// `done` holds; the guard only keeps a broken build from hanging CI.
inline bool waitFor (const std::function<bool()>& done, int guardSeconds = 60)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (guardSeconds);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

// A member of a JSON text, as text: a string's own text, anything else
// printed, "<none>" when there is no such member.
inline std::string jsonMember (const std::string& jsonText, const char* name)
{
    beatport::json_unique_ptr root (beatport::json_parse (jsonText.c_str()));
    const beatport::json* value = beatport::json_get (root.get(), name);
    if (value == nullptr)
        return "<none>";
    if (value->type == beatport::json::string)
        return value->stringValue;
    char* printed = beatport::json_print (value);
    std::string text = printed;
    std::free (printed);
    return text;
}

} // namespace partnertest
