/*
 * Puts the tools' conventions on top of CommandLine: both parse forms end in handle, which either
 * applies --verbose and lets the tool go on, or turns the stop into an exit code.
 */
#include "ToolCommandLine.h"

#include "Source/Common/Tools/LogSink.h"

#include <cstdio>
#include <iostream>

namespace vqxfrm::tools
{

// `name` is declared before `cli`, so it already holds the moved text when `cli` copies it.
ToolCommandLine::ToolCommandLine (std::string toolName, std::string description)
    : name (std::move (toolName)), cli (std::move (description), name)
{
    cli.root().addFlag ("-v,--verbose", verbose, "Print the engine's diagnostic lines (decoder messages) to standard error");
    cli.setColumnWidth (34);
}

std::optional<int> ToolCommandLine::parse (int argc, const char* const* argv) { return handle (cli.tryParse (argc, argv)); }

std::optional<int> ToolCommandLine::parse (const std::string& commandLine) { return handle (cli.tryParse (commandLine)); }

std::optional<int> ToolCommandLine::handle (const std::optional<CommandLine::Stop>& stop)
{
    if (! stop)
    {
        applyVerbosity();
        return std::nullopt;
    }
    if (stop->help)
        return kExitSuccess;
    // Flushed first so that records already printed come out ahead of the error line.
    std::fflush (stdout);
    std::cerr << name << ": " << stop->problem << " (see " << name << " --help)" << std::endl;
    return kExitUsage;
}

void ToolCommandLine::applyVerbosity() const
{
    // Diagnostics go to standard error, apart from the records a tool prints.
    LogSink::setEnabled (verbose);
    if (verbose)
        LogSink::setHandler ([] (std::string_view line) {
            // Writes by length, since a string_view need not end in a null character. The lambda
            // captures nothing, so it may outlive this object.
            std::fflush (stdout);
            std::fwrite (line.data(), 1, line.size(), stderr);
            std::fputc ('\n', stderr);
            std::fflush (stderr);
        });
}

int ToolCommandLine::fail (const std::string& message, int code) const
{
    std::fflush (stdout);
    std::cerr << name << ": " << message << std::endl;
    return code;
}

} // namespace vqxfrm::tools
