/*
 * Wraps CLI11 behind small handles. A CommandLine owns the CLI::App, while groups and options hold
 * bare pointers into it. Options are bound to the caller's variables, so the caller declares them
 * first and the parse then writes the variables. A ParseError goes through stopAt, which tells a
 * help request from a usage error.
 */
#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <map>

namespace vqxfrm::tools
{

// Returns a reference to this handle. After a chain on the temporary from addOption, keep a copy,
// not a reference.
CommandOption& CommandOption::required()
{
    option->required();
    return *this;
}

CommandOption& CommandOption::typeName (const std::string& name)
{
    option->type_name (name);
    return *this;
}

CommandOption& CommandOption::showDefault()
{
    option->capture_default_str();
    return *this;
}

// CLI11 records the exclusion on both options, so one call is enough.
CommandOption& CommandOption::excludes (const CommandOption& other)
{
    option->excludes (other.option);
    return *this;
}

CommandOption& CommandOption::expected (int values)
{
    option->expected (values);
    return *this;
}

CommandOption& CommandOption::takeAll()
{
    option->multi_option_policy (CLI::MultiOptionPolicy::TakeAll);
    return *this;
}

// The text is converted to the bounds' type before comparing: range (1, 4) refuses 2.5, range
// (1.0, 4.0) accepts it.
CommandOption& CommandOption::range (int low, int high)
{
    option->check (CLI::Range (low, high));
    return *this;
}

CommandOption& CommandOption::range (double low, double high)
{
    option->check (CLI::Range (low, high));
    return *this;
}

CommandOption& CommandOption::positive()
{
    option->check (CLI::PositiveNumber);
    return *this;
}

CommandOption& CommandOption::oneOf (std::vector<std::string> words)
{
    option->check (CLI::IsMember (std::move (words)));
    return *this;
}

// With {"low", 0} and {"high", 2}, the text high becomes 2, and the text 2 is accepted as well.
// CLI11 puts a transform ahead of checks added earlier, so those see the number, not the word.
CommandOption& CommandOption::mapped (std::vector<std::pair<std::string, int>> words)
{
    option->transform (CLI::CheckedTransformer (std::map<std::string, int> (words.begin(), words.end())));
    return *this;
}

CommandOption& CommandOption::existingFile()
{
    option->check (CLI::ExistingFile);
    return *this;
}

CommandOption& CommandOption::existingDirectory()
{
    option->check (CLI::ExistingDirectory);
    return *this;
}

// The test gets the text by const reference, so it can refuse a value but not rewrite it.
CommandOption& CommandOption::check (std::function<std::string (const std::string&)> test, const std::string& name)
{
    option->check (CLI::Validator (std::move (test), std::string(), name));
    return *this;
}

std::size_t CommandOption::count() const { return option->count(); }

// CLI11 keeps a reference to `value` and writes it during the parse, so the variable must live
// until then.
CommandOption CommandGroup::addOption (const std::string& name, std::string& value, const std::string& description)
{
    return CommandOption (app->add_option (name, value, description));
}

CommandOption CommandGroup::addOption (const std::string& name, int& value, const std::string& description)
{
    return CommandOption (app->add_option (name, value, description));
}

CommandOption CommandGroup::addOption (const std::string& name, long& value, const std::string& description)
{
    return CommandOption (app->add_option (name, value, description));
}

CommandOption CommandGroup::addOption (const std::string& name, long long& value, const std::string& description)
{
    return CommandOption (app->add_option (name, value, description));
}

CommandOption CommandGroup::addOption (const std::string& name, double& value, const std::string& description)
{
    return CommandOption (app->add_option (name, value, description));
}

CommandOption CommandGroup::addOption (const std::string& name, std::vector<std::string>& values,
                                       const std::string& description)
{
    return CommandOption (app->add_option (name, values, description));
}

CommandOption CommandGroup::addFlag (const std::string& name, bool& value, const std::string& description)
{
    return CommandOption (app->add_flag (name, value, description));
}

CommandGroup CommandGroup::addSubcommand (const std::string& name, const std::string& description)
{
    return CommandGroup (app->add_subcommand (name, description));
}

// (0, 1) makes the subcommand optional; to CLI11 a `most` of 0 means no upper limit.
CommandGroup& CommandGroup::requireSubcommands (int least, int most)
{
    app->require_subcommand (least, most);
    return *this;
}

CommandGroup& CommandGroup::footer (const std::string& text)
{
    app->footer (text);
    return *this;
}

bool CommandGroup::parsed() const { return app->parsed(); }

std::string CommandGroup::chosenSubcommand() const
{
    // Holds the subcommands the parse met, in the order given, so it is empty before parsing.
    const auto chosen = app->get_subcommands();
    return chosen.empty() ? std::string() : chosen.front()->get_name();
}

CommandLine::CommandLine (std::string description, std::string name)
    : app (std::make_unique<CLI::App> (std::move (description), std::move (name)))
{
}

// Defaulted here because unique_ptr needs the complete CLI::App to delete it, and the header only
// declares that type.
CommandLine::~CommandLine() = default;

CommandGroup CommandLine::root() noexcept { return CommandGroup (app.get()); }

void CommandLine::setColumnWidth (int characters) { app->get_formatter()->column_width ((std::size_t) characters); }

std::optional<CommandLine::Stop> CommandLine::tryParse (int argc, const char* const* argv)
{
    try
    {
        app->parse (argc, argv);
    }
    catch (const CLI::ParseError& error)
    {
        return stopAt (error, false);
    }
    return std::nullopt;
}

std::optional<CommandLine::Stop> CommandLine::tryParse (const std::string& commandLine)
{
    try
    {
        app->parse (commandLine, false);
    }
    catch (const CLI::ParseError& error)
    {
        return stopAt (error, false);
    }
    return std::nullopt;
}

std::optional<int> CommandLine::parse (int argc, const char* const* argv)
{
    try
    {
        app->parse (argc, argv);
    }
    catch (const CLI::ParseError& error)
    {
        // Reduces CLI11's separate error codes to 2. stopAt returns a value on every path, so the
        // dereference holds.
        return stopAt (error, true)->help ? 0 : 2;
    }
    return std::nullopt;
}

std::optional<CommandLine::Stop> CommandLine::stopAt (const CLI::ParseError& error, bool printProblem)
{
    Stop stop;
    // CLI11 throws for a help request too; its exit code of 0 tells it from an error.
    stop.help = error.get_exit_code() == static_cast<int> (CLI::ExitCodes::Success);
    if (stop.help || printProblem)
        // The help on standard output; CLI11's message on standard error.
        app->exit (error, std::cout, std::cerr);
    if (! stop.help)
        stop.problem = error.what();
    return stop;
}

} // namespace vqxfrm::tools
