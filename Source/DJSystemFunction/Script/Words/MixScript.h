#pragma once

#include "MixCommand.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/Fraction.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vqxfrm
{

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

// The words' readers that carrying a word out needs too.
using ScriptBeats = Fraction<unsigned short>;
// Beat lengths as the deck takes them: whole beats or fractions 1/2^k.
bool toScriptBeats (double value, ScriptBeats& beats);
// A beat length above 0 (whole beats or fractions 1/2^k).
bool parseBeatLength (const std::string& word, ScriptBeats& beats);
// "IN-OUT" in whole milliseconds, 0 <= IN < OUT.
bool parseSpan (const std::string& word, int& inMs, int& outMs);
// The blank-separated words of a text.
std::vector<std::string> scriptWordsOf (const std::string& text);
// The text without leading and trailing blanks.
std::string trimScriptText (const std::string& text);

} // namespace vqxfrm
