/*
 * Wraps a CLI11 parser for the tools: a parse yields no value when the tool may go on, and
 * otherwise the exit code to end with, help included. Both forms of parse share one error path and
 * set the log sink only after success.
 */
#include "ToolCommandLine.h"

#include "Source/Common/Tools/LogSink.h"

#include <cstdio>
#include <iostream>

namespace vqxfrm::tools
{

// The parser is given `name`, not `toolName`, which has been moved from by then; `name` must
// therefore be declared before `cli`.
ToolCommandLine::ToolCommandLine (std::string toolName, std::string description)
    : name (std::move (toolName)), cli (std::move (description), name)
{
    cli.add_flag ("-v,--verbose", verbose, "Print the engine's diagnostic lines (decoder messages) to standard output");
    cli.get_formatter()->column_width (34);
    // Options and positionals only; "-3" is a value, never an option.
    cli.allow_extras (false);
}

std::optional<int> ToolCommandLine::parse (int argc, const char* const* argv)
{
    try
    {
        cli.parse (argc, argv);
    }
    catch (const CLI::ParseError& error)
    {
        return handle (error);
    }
    applyVerbosity();
    return std::nullopt;
}

std::optional<int> ToolCommandLine::parse (const std::string& commandLine)
{
    try
    {
        // The false tells CLI11 that the string starts with the arguments, not with a program
        // name.
        cli.parse (commandLine, false);
    }
    catch (const CLI::ParseError& error)
    {
        return handle (error);
    }
    applyVerbosity();
    return std::nullopt;
}

std::optional<int> ToolCommandLine::handle (const CLI::ParseError& error)
{
    if (error.get_exit_code() == static_cast<int> (CLI::ExitCodes::Success))
    {
        // --help (or --help-all): CLI11 prints the help itself.
        cli.exit (error, std::cout, std::cerr);
        return kExitSuccess;
    }
    // Flushed first so that earlier output stays ahead of the error when both streams share a
    // terminal or file.
    std::fflush (stdout);
    std::cerr << name << ": " << error.what() << " (see " << name << " --help)" << std::endl;
    return kExitUsage;
}

void ToolCommandLine::applyVerbosity() const
{
    LogSink::setEnabled (verbose);
}

int ToolCommandLine::fail (const std::string& message, int code) const
{
    std::fflush (stdout);
    std::cerr << name << ": " << message << std::endl;
    return code;
}

} // namespace vqxfrm::tools
