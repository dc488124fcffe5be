#pragma once

#include "Source/Platform/Foundation/UserDefaults.h"

#include <juce_core/juce_core.h>

#include "Source/Common/CommandLine/ToolCommandLine.h"

#include <optional>
#include <string>

namespace djstream
{

// `djstream beatport COMMAND`: the application's Beatport service from the
// command line, installed in the streaming registry as the application
// installs it (BeatportSettings), with the partner client's data folder in
// the documents folder (".beatport", where the application keeps it) and
// the settings beatport.client_id, beatport.redirect_uri, beatport.api_url,
// beatport.http_timeout and beatport.debug_networking:
//   login               log in: a stored log-in is refreshed without a page;
//                       otherwise the service opens the log-in page in the
//                       browser and the redirect comes back through
//                       `djstream --open-url URL`;
//   logout              log out: the service opens the log-out page;
//   account, query PATH, playlist ID
//                       the service's partner client's reply to the account,
//                       an API path or a playlist's first page (0: the
//                       playlists), as JSON;
//   search TEXT, list KIND [ARG] (tracks, genres, genre ID, playlists,
//                       playlist ID), with --page P (1-based) and --count C
//                       the service's lists: tracks as location, title,
//                       artist, duration in ms; genres as id, name;
//                       playlists as id, name, track count, duration;
//   fetch TRACK OUT     fetch a track (its id or "/v4/catalog/tracks/ID/")
//                       for a deck through the service's download manager
//                       into its byte store and write its bytes to OUT
//                       (prints their count);
//   play TRACK OUT.wav [--seconds S]
//                       play it through a deck's player on the offline
//                       device while it downloads, as `play soundcloud`.
//
// Threads: the tool's main thread, which is the message thread; the service
// answers on its partner client's threads.
class BeatportCommand
{
public:
    void addTo (vqxfrm::tools::CommandGroup app);
    // Chosen as `djstream login|fetch|play beatport …`: `action` with the
    // track, output and seconds given there.
    void choose (std::string action, std::string track, std::string output, double seconds);
    bool chosen() const;
    // The exit code; failures print one line on standard error.
    int run (const vqxfrm::tools::ToolCommandLine& tool, platform::UserDefaults& defaults,
             const juce::File& redirectSocket) const;

private:
    std::optional<vqxfrm::tools::CommandGroup> command;
    std::string chosenAction, path, output, text, kind, argument, track;
    long long id = 0;
    int page = 1, count = 100;
    double seconds = 0.0;
};

} // namespace djstream
