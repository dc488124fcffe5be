#include "DjApplication.h"

#include "tools/common/ToolCommandLine.h"

#include "Source/Platform/Foundation/WavFileWriter.h"

JUCE_CREATE_APPLICATION_DEFINE (DjApplication)

// The options are parsed, and a bad one refused with exit code 2, before the
// application starts anything.
int main (int argc, char* argv[])
{
    vqxfrm::tools::ToolCommandLine command ("brenmardj", "BrenmarDJ: the two-deck DJ system. Ctrl-C or SIGTERM quits.");
    std::string audioOut;
    command.app()
        .add_option ("--audio-out", audioOut, "Record the device output to this WAV file instead of the sound card")
        ->type_name ("FILE.wav")
        ->check ([] (const std::string& path) -> std::string {
            if (path.empty())
                return "needs a file name";
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (path.c_str()));
            const auto problem = platform::WavFileWriter::checkTarget (file);
            return problem.isEmpty() ? std::string() : (file.getFullPathName() + ": " + problem).toStdString();
        });
    if (const auto code = command.parse (argc, argv))
        return *code;

    DjApplication::Options options;
    options.verbose = command.isVerbose();
    if (! audioOut.empty())
        options.audioOut = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (audioOut.c_str()));
    DjApplication::setOptions (options);

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    // The options were taken above; the application sees no arguments of
    // its own to parse.
    const char* programOnly[] = { argv[0], nullptr };
    return juce::JUCEApplicationBase::main (1, programOnly);
}
