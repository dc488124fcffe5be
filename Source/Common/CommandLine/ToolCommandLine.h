#pragma once

#include "CommandLine.h"

#include <optional>
#include <string>

namespace vqxfrm::tools
{

// Exit codes of every tool.
constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1; // the work failed; one line on standard error says why
constexpr int kExitUsage = 2;   // bad arguments; nothing was read or written

// The command line of a tool under the tools' shared conventions:
// - --help lists every option with its range and default and exits with 0;
// - a usage error (unknown option, stray word, malformed number, value out of
//   range) prints one line "<tool>: <what>" and exits with kExitUsage;
// - --verbose lets the engine's diagnostic lines (LogSink) through to
//   standard error (apart from the records on standard output); without it
//   they are dropped.
class ToolCommandLine
{
public:
    ToolCommandLine (std::string toolName, std::string description);

    // The tool's options and subcommands.
    CommandGroup app() noexcept { return cli.root(); }

    // Parses the arguments; returns the exit code when the tool must stop
    // here (help shown, or a usage error reported), else nothing.
    std::optional<int> parse (int argc, const char* const* argv);
    // The same for a command line without the program name.
    std::optional<int> parse (const std::string& commandLine);

    bool isVerbose() const noexcept { return verbose; }

    // Prints "<tool>: <message>" on standard error and returns `code`.
    int fail (const std::string& message, int code = kExitFailure) const;

    const std::string& getName() const noexcept { return name; }

private:
    std::optional<int> handle (const std::optional<CommandLine::Stop>& stop);
    void applyVerbosity() const;

    std::string name;
    CommandLine cli;
    bool verbose = false;
};

} // namespace vqxfrm::tools
