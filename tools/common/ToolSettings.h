#pragma once

#include "Source/Platform/Foundation/UserDefaults.h"

#include "Source/Common/CommandLine/CommandLine.h"

#include <memory>
#include <string>
#include <vector>

namespace vqxfrm::tools
{

// The settings file of a tool: `--settings F` chooses the file (the
// application's own by default) and every `--set K=V` stores V under K in it
// before the tool runs, as the application would keep it.
class ToolSettings
{
public:
    void addOptions (CommandGroup app);

    // Opens the file and applies the --set values; an error text (a --set
    // without "=" or with an empty key, or a file that cannot be written)
    // or empty.
    std::string open();

    platform::UserDefaults& defaults() { return *store; }
    juce::File file() const;

private:
    std::string settingsPath;
    std::vector<std::string> assignments;
    std::unique_ptr<platform::UserDefaults> store;
};

} // namespace vqxfrm::tools
