#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace testkit
{

// What a command-line program run by a test printed and how it ended.
struct ToolRun
{
    int exitCode = -1;  // -1 when it could not be started or was killed
    std::string output; // standard output and error together
};

// Runs `program` (looked up on the PATH) with `arguments`, reads everything
// it prints and waits for it to end: its exit code, or 128 + the signal that
// ended it. After `timeoutMs` it is killed with every process it started
// (exit code -1) and the output says so.
ToolRun runTool (const juce::String& program, const juce::StringArray& arguments, int timeoutMs);

// A program that a test talks to while it runs: text to its standard input,
// its output (standard output and error together) read line by line as it
// comes. Killed when it goes while the program still runs.
//
// Threads: one test thread.
class ToolSession
{
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Starts `program` with `arguments`, `environment` added to the test's.
    ToolSession (const std::string& program, const std::vector<std::string>& arguments, const Environment& environment = {});
    ~ToolSession();
    ToolSession (const ToolSession&) = delete;
    ToolSession& operator= (const ToolSession&) = delete;

    bool started() const { return pid > 0; }
    bool send (const std::string& text);
    // The next line it prints (without its newline); none when its output
    // ends or nothing comes within `timeoutMs`.
    std::optional<std::string> readLine (int timeoutMs);
    // The next line that begins with `prefix`, the lines before it passed.
    std::optional<std::string> readLineStartingWith (const std::string& prefix, int timeoutMs);
    // Closes its input and waits at most `timeoutMs` for its end: its exit
    // code, 128 + the signal that ended it, or -1 (then it is killed).
    int finish (int timeoutMs);
    // Every line read so far, each with its newline.
    const std::string& transcript() const { return lines; }

private:
    pid_t pid = -1;
    int input = -1, output = -1;
    std::string pending, lines;
};

} // namespace testkit
