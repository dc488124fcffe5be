#include "support/ToolProcess.h"

namespace testkit
{

ToolRun runTool (const juce::String& program, const juce::StringArray& arguments, int timeoutMs)
{
    juce::StringArray command { program };
    command.addArray (arguments);
    juce::ChildProcess process;
    ToolRun result;
    if (! process.start (command))
        return result;
    result.output = process.readAllProcessOutput().toStdString();
    process.waitForProcessToFinish (timeoutMs);
    result.exitCode = static_cast<int> (process.getExitCode());
    return result;
}

} // namespace testkit
