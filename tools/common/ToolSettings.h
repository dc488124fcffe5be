#pragma once

#include "Source/Platform/Foundation/UserDefaults.h"

#include "Source/Common/CommandLine/CommandLine.h"

#include <functional>
#include <map>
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

    // Where a --set of a secret goes instead of the file, by key: the
    // function stores the value (true once stored).
    using SecretKeys = std::map<std::string, std::function<bool (const std::string& value)>>;

    // Opens the file and applies the --set values, a secret's straight to
    // its own store; an error text (a --set without "=" or with an empty
    // key, or a file or secret that cannot be written) or empty.
    std::string open (const SecretKeys& secrets = {});

    platform::UserDefaults& defaults() { return *store; }
    juce::File file() const;

private:
    std::string settingsPath;
    std::vector<std::string> assignments;
    std::unique_ptr<platform::UserDefaults> store;
};

} // namespace vqxfrm::tools
