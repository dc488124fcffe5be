#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CLI
{
class App;
class Option;
class ParseError;
} // namespace CLI

namespace vqxfrm::tools
{

// One option or positional of a command line: a handle that stays valid as
// long as its CommandLine. The checks run in the order they are added; the
// first one that refuses a value makes the usage error.
class CommandOption
{
public:
    explicit CommandOption (CLI::Option* option) noexcept : option (option) {}

    CommandOption& required();
    // The value's name in the help ("FILE", "WxH").
    CommandOption& typeName (const std::string& name);
    // Shows the value the variable holds now as the default in the help.
    CommandOption& showDefault();
    // The two options cannot be given together.
    CommandOption& excludes (const CommandOption& other);
    // Exactly this many values each time the option is given.
    CommandOption& expected (int values);
    // A repeated option appends its values instead of keeping the last.
    CommandOption& takeAll();

    // The value lies in [low, high].
    CommandOption& range (int low, int high);
    CommandOption& range (double low, double high);
    CommandOption& positive();
    // The value is one of these words.
    CommandOption& oneOf (std::vector<std::string> words);
    // The value names one of these words and becomes its number.
    CommandOption& mapped (std::vector<std::pair<std::string, int>> words);
    CommandOption& existingFile();
    CommandOption& existingDirectory();
    // `test` returns the problem with a value, or an empty text.
    CommandOption& check (std::function<std::string (const std::string&)> test, const std::string& name = {});

    // How many times the option was given.
    std::size_t count() const;

private:
    CLI::Option* option;
};

// The program or one of its subcommands: a handle that stays valid as long
// as its CommandLine.
class CommandGroup
{
public:
    explicit CommandGroup (CLI::App* app) noexcept : app (app) {}

    CommandOption addOption (const std::string& name, std::string& value, const std::string& description);
    CommandOption addOption (const std::string& name, int& value, const std::string& description);
    CommandOption addOption (const std::string& name, long& value, const std::string& description);
    CommandOption addOption (const std::string& name, long long& value, const std::string& description);
    CommandOption addOption (const std::string& name, double& value, const std::string& description);
    CommandOption addOption (const std::string& name, std::vector<std::string>& values, const std::string& description);
    CommandOption addFlag (const std::string& name, bool& value, const std::string& description);

    CommandGroup addSubcommand (const std::string& name, const std::string& description);
    // Between `least` and `most` subcommands must be given.
    CommandGroup& requireSubcommands (int least, int most);
    CommandGroup& requireSubcommand() { return requireSubcommands (1, 1); }
    // Text printed below the options in the help.
    CommandGroup& footer (const std::string& text);

    // Whether this subcommand was given.
    bool parsed() const;
    // The subcommand given below this one, or an empty text.
    std::string chosenSubcommand() const;

private:
    CLI::App* app;
};

// A program's command line, parsed with CLI11: the one unit that compiles
// CLI11, so that the tools and the application only compile this interface.
// Without the tools' conventions (ToolCommandLine) a usage error prints
// CLI11's own message and the --help hint on standard error.
//
// Threads: the program's main thread.
class CommandLine
{
public:
    // An empty name: the help names the program as it was run.
    CommandLine (std::string description, std::string name);
    ~CommandLine();

    CommandGroup root() noexcept;
    // The width of the option column of the help.
    void setColumnWidth (int characters);

    // Why parsing stopped.
    struct Stop
    {
        bool help = false; // --help was asked for and has been printed
        std::string problem; // the usage error otherwise
    };
    // Parses the arguments; nothing when the program goes on.
    std::optional<Stop> tryParse (int argc, const char* const* argv);
    // The same for a command line without the program name.
    std::optional<Stop> tryParse (const std::string& commandLine);

    // Parses under CLI11's conventions: nothing when the program goes on,
    // else the exit code (0 after the help, 2 after a usage error's message).
    std::optional<int> parse (int argc, const char* const* argv);

private:
    std::optional<Stop> stopAt (const CLI::ParseError& error, bool printProblem);

    std::unique_ptr<CLI::App> app;
};

} // namespace vqxfrm::tools
