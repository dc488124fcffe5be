#pragma once

#include "Source/Platform/Foundation/UserDefaults.h"

#include <juce_core/juce_core.h>

#include "tools/common/CommandLine.h"

#include <optional>
#include <string>

namespace djstream
{

// `djstream beatport login|logout|account|query PATH|playlist ID|fetch ID OUT`:
// the Beatport partner client from the command line, with its data folder
// beside the settings file ("<name>.beatport") and the settings
// beatport.client_id, beatport.redirect_uri, beatport.api_url,
// beatport.http_timeout and beatport.debug_networking.
//
// Threads: the tool's main thread; the client answers on its own threads.
class BeatportCommand
{
public:
    void addTo (vqxfrm::tools::CommandGroup app);
    bool chosen() const;
    // The exit code; failures print one line on standard error.
    int run (platform::UserDefaults& defaults, const juce::File& settingsFile, const juce::File& redirectSocket) const;

private:
    std::optional<vqxfrm::tools::CommandGroup> command;
    std::string path, output;
    long long id = 0;
};

} // namespace djstream
