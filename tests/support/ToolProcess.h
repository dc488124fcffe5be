#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace testkit
{

// What a command-line program run by a test printed and how it ended.
struct ToolRun
{
    int exitCode = -1;  // -1 when the program could not be started
    std::string output; // standard output and error together
};

// Runs `program` with `arguments`, reads everything it prints and waits for
// it to end (at most `timeoutMs`).
ToolRun runTool (const juce::String& program, const juce::StringArray& arguments, int timeoutMs);

} // namespace testkit
