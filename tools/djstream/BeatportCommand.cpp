#include "BeatportCommand.h"

#include "Source/Platform/App/OpenUrlChannel.h"
#include "Source/Platform/WebLogin/WebLogin.h"
#include "Source/partner-client/Client.h"
#include "Source/partner-client/Json.h"
#include "Source/partner-client/Request.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <vector>

namespace djstream
{

namespace
{
constexpr int kWaitSeconds = 120;
constexpr const char* kDefaultRedirect = "ovyp-x6twa3mk://beatport.com";

// What the client and the redirect channel report, in arrival order.
struct Watch
{
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<int, std::string>> events; // partner events
    std::deque<juce::String> redirects;
    bool answered = false;
    int status = -100;
    std::string body;
    int loadStatus = -100;

    static void onEvent (beatport::client*, void* user, beatport::partnerEvent event, const char* text)
    {
        auto& self = *static_cast<Watch*> (user);
        const std::lock_guard<std::mutex> guard (self.lock);
        self.events.emplace_back ((int) event, text != nullptr ? text : "");
        self.changed.notify_all();
    }

    static void onAnswer (beatport::client*, void* user, beatport::request*, beatport::query::status status, const char* text,
                          beatport::json* root, const char*, const char*, int, int, int, int)
    {
        auto& self = *static_cast<Watch*> (user);
        const std::lock_guard<std::mutex> guard (self.lock);
        self.answered = true;
        self.status = status;
        self.body = text != nullptr ? text : "";
        if (self.body.empty() && root != nullptr)
        {
            char* printed = beatport::json_print (root);
            self.body = printed != nullptr ? printed : "";
            std::free (printed);
        }
        self.changed.notify_all();
    }

    static void onReader (beatport::client*, void* user, long long, beatport::load::status status, int, int, void*)
    {
        auto& self = *static_cast<Watch*> (user);
        if (status == beatport::load::progress)
            return;
        const std::lock_guard<std::mutex> guard (self.lock);
        self.loadStatus = status;
        self.changed.notify_all();
    }

    template <typename Done>
    bool wait (Done&& done)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, std::chrono::seconds (kWaitSeconds), [&] { return done(); });
    }

    // The next partner event, or -1 when none came in time.
    std::pair<int, std::string> nextEvent()
    {
        std::unique_lock<std::mutex> guard (lock);
        if (! changed.wait_for (guard, std::chrono::seconds (kWaitSeconds), [this] { return ! events.empty(); }))
            return { -1, "" };
        auto event = events.front();
        events.pop_front();
        return event;
    }
};

std::string setting (platform::UserDefaults& defaults, const char* key)
{
    const auto value = defaults.objectForKey (key);
    return value.isVoid() ? std::string() : value.toString().toStdString();
}

int fail (const std::string& what)
{
    std::cerr << "djstream: " << what << '\n';
    return 1;
}

// The stored log-in, refreshed; false when the user must log in first.
bool resume (beatport::client& client, Watch& watch)
{
    client.start_login();
    const auto event = watch.nextEvent();
    return event.first == beatport::loginSuccess;
}
} // namespace

void BeatportCommand::addTo (vqxfrm::tools::CommandGroup app)
{
    command = app.addSubcommand ("beatport", "The Beatport partner client: login, logout, account, query, playlist, fetch");
    command->requireSubcommand();
    command->addSubcommand ("login", "Log in through the browser");
    command->addSubcommand ("logout", "Log out and forget the user");
    command->addSubcommand ("account", "Print the account reply");
    command->addSubcommand ("query", "Print the reply to an API path").addOption ("PATH", path, "Path below the API URL").required();
    command->addSubcommand ("playlist", "Print the first page of a playlist (0: the playlists)").addOption ("ID", id, "Playlist id").required();
    auto fetch = command->addSubcommand ("fetch", "Fetch a track into a file");
    fetch.addOption ("ID", id, "Track id").required();
    fetch.addOption ("OUT", output, "Output file").required();
}

bool BeatportCommand::chosen() const { return command.has_value() && command->parsed(); }

int BeatportCommand::run (platform::UserDefaults& defaults, const juce::File& settingsFile, const juce::File& redirectSocket) const
{
    const auto clientId = setting (defaults, "beatport.client_id");
    if (clientId.empty())
        return fail ("no client id: set beatport.client_id");
    auto redirect = setting (defaults, "beatport.redirect_uri");
    if (redirect.empty())
        redirect = kDefaultRedirect;
    beatport::PartnerConfig config;
    for (const char* key : { "api_url", "http_timeout", "debug_networking" })
        if (const auto value = setting (defaults, (std::string ("beatport.") + key).c_str()); ! value.empty())
            config.values[key] = value;
    const auto folder = settingsFile.getSiblingFile (settingsFile.getFileNameWithoutExtension() + ".beatport").getFullPathName().toStdString();

    Watch watch;
    beatport::client client (0, clientId.c_str(), &Watch::onEvent, &watch, redirect.c_str(), folder.c_str(), config);
    const auto action = command->chosenSubcommand();

    if (action == "login")
    {
        platform::OpenUrlChannel channel (redirectSocket, [&watch] (const juce::String& url) {
            const std::lock_guard<std::mutex> guard (watch.lock);
            watch.redirects.push_back (url);
            watch.changed.notify_all();
        });
        if (! channel.isListening())
            return fail ("cannot listen for the redirect at " + redirectSocket.getFullPathName().toStdString());
        client.start_login();
        auto event = watch.nextEvent();
        if (event.first == beatport::loginRequired)
        {
            if (! platform::WebLogin::shared().openPage (juce::String::fromUTF8 (event.second.c_str())))
                return fail ("the log-in page could not be opened");
            if (! watch.wait ([&] { return ! watch.redirects.empty(); }))
                return fail ("no log-in redirect arrived in time");
            const juce::URL url (watch.redirects.front());
            const auto names = url.getParameterNames();
            const auto values = url.getParameterValues();
            const auto code = values[names.indexOf ("code")];
            if (! platform::WebLogin::shared().acceptRedirectState (values[names.indexOf ("state")]) || code.isEmpty())
                return fail ("the redirect does not belong to this log-in");
            client.login_with_code (code.toRawUTF8());
            event = watch.nextEvent();
        }
        if (event.first != beatport::loginSuccess)
            return fail ("log-in failed: " + event.second);
        std::cout << "logged in\n";
        return 0;
    }
    if (action == "logout")
    {
        resume (client, watch);
        client.logout();
        for (auto event = watch.nextEvent(); event.first != -1; event = watch.nextEvent())
            if (event.first == beatport::loggedOutPage)
            {
                std::cout << event.second << '\n';
                return 0;
            }
        return fail ("no log-out page");
    }
    if (! resume (client, watch))
        return fail ("not logged in (djstream beatport login)");

    if (action == "account" || action == "query")
    {
        client.query (&Watch::onAnswer, &watch, new beatport::request (action == "account" ? "/my/account/" : path));
        if (! watch.wait ([&] { return watch.answered; }))
            return fail ("no answer in time");
        std::cout << watch.body << '\n';
        return watch.status == beatport::query::ok ? 0 : fail ("the service answered status " + std::to_string (watch.status));
    }
    if (action == "playlist")
    {
        if (! client.playlist_page (id, 1, &Watch::onAnswer, &watch) || ! watch.wait ([&] { return watch.answered; }))
            return fail ("no answer in time");
        std::cout << watch.body << '\n';
        return watch.status == beatport::query::ok || watch.status == -1 ? 0 : fail ("the service answered status " + std::to_string (watch.status));
    }

    // fetch
    client.move_to_cache (id);
    void* reader = client.open_reader (&Watch::onReader, &watch, id);
    if (reader == nullptr)
        return fail ("no reader for track " + std::to_string (id));
    watch.wait ([&] { return watch.loadStatus != -100; });
    int status = 0;
    {
        const std::lock_guard<std::mutex> guard (watch.lock);
        status = watch.loadStatus;
    }
    if (status != beatport::load::complete)
    {
        client.close_reader (reader);
        return fail ("fetch failed with status " + std::to_string (status));
    }
    std::ofstream out (output, std::ios::binary);
    std::vector<char> buffer (65536);
    int offset = 0;
    for (;;)
    {
        unsigned char finished = 0;
        const int got = client.read (reader, buffer.data(), offset, (int) buffer.size(), &finished);
        if (got > 0)
        {
            out.write (buffer.data(), got);
            offset += got;
        }
        if (got <= 0 || finished != 0)
            break;
    }
    client.close_reader (reader);
    out.close();
    if (! out)
        return fail ("cannot write " + output);
    std::cout << offset << '\n';
    return 0;
}

} // namespace djstream
