#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace vqxfrm
{

class DjPlayerUnit;
class IControlClient;
struct MixCommandEntry;
struct MixerCommandEntry;
struct SamplerCommandEntry;
struct JogCommandEntry;

// One line of a mix script: `TIME_MS TARGET COMMAND ARGS`, TARGET a deck
// (entry set, or jogEntry for a jog word), the mixer (mixerEntry set) or the sampler (samplerEntry set).
struct MixCommand
{
    int line = 0;
    double timeMs = 0.0;
    int deck = 0; // 0 for deck1, 1 for deck2 (also the mixer channel)
    const MixCommandEntry* entry = nullptr;
    const MixerCommandEntry* mixerEntry = nullptr;
    const SamplerCommandEntry* samplerEntry = nullptr;
    const JogCommandEntry* jogEntry = nullptr; // a deck's jog word
    std::string text;            // a path argument
    double values[3] = { 0, 0, 0 }; // numeric arguments
    int switchValue = 0;         // on|off (1|0), toggle 2; a choice: its index
    IControlClient* client = nullptr; // named in the deck commands it makes
};

struct MixScript
{
    std::vector<MixCommand> commands; // in time order (stable for equal times)
    std::string error;                // "line N: ..." when parsing failed
    bool ok() const { return error.empty(); }
};

// A whole word read as a finite number (no trailing characters).
bool parseScriptNumber (const std::string& word, double& value);

// Parses a whole script. Blank lines and lines starting with '#' (after
// blanks) are skipped; the first bad line stops parsing with its number.
MixScript parseMixScript (const std::string& text);

// Parses one command without a time, `TARGET COMMAND ARGS`, as the
// engine's command line takes it; an empty answer when it is good,
// otherwise what is wrong.
std::string parseMixCommand (const std::string& line, MixCommand& command);

// The commands and their arguments, one per line, for --help.
std::string mixScriptHelp();

// --help's lines for one command table: the heading, then each entry's name
// and usage in a column, followed by its help text.
template <typename Entries>
std::string commandTableHelp (const std::string& heading, const Entries& entries)
{
    std::string help = heading;
    for (const auto& entry : entries)
    {
        std::string head = std::string ("  ") + entry.name + (entry.usage[0] != '\0' ? " " : "") + entry.usage;
        head.resize (std::max<std::size_t> (head.size() + 2, 34), ' ');
        help += head + entry.help + "\n";
    }
    return help;
}

// The deck command's word ("play", "sync" ...), or empty for a mixer or
// sampler command.
std::string mixCommandName (const MixCommand& command);

// Carries out one command on its deck, between blocks, on the rendering
// thread. False with a reason when it cannot (a track that does not open).
bool applyMixCommand (const MixCommand& command, DjPlayerUnit& deck, std::string& error);

} // namespace vqxfrm
