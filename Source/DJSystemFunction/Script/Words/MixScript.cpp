/*
 * Turns script text into a list of commands in time order, or into one error. parseMixScript
 * splits the text into lines and hands each to parseLine, which reads the time and the target and
 * passes the rest to the mixer, sampler, jog or deck parser. A command without a time takes the
 * same path with a time of 0 put in front. An empty string means success all along that path. The
 * number, beat and span readers below report with a bool instead.
 */
#include "MixScript.h"

#include "DeckWords.h"
#include "JogWords.h"
#include "MixerWords.h"
#include "SamplerWords.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vqxfrm
{

namespace
{
std::string parseLine (const std::string& line, MixCommand& command)
{
    std::istringstream words (line);
    std::string timeWord, target, name;
    words >> timeWord >> target >> name;

    // A line with too few words leaves the later ones empty; an empty time is refused here, an
    // empty target or name further down.
    if (! parseScriptNumber (timeWord, command.timeMs) || command.timeMs < 0.0)
        return "bad time \"" + timeWord + "\" (milliseconds from 0)";
    if (target == "mixer")
    {
        std::vector<std::string> mixerWords { name };
        for (std::string word; words >> word;)
            mixerWords.push_back (word);
        return parseMixerCommand (mixerWords, command);
    }
    if (target == "sampler")
    {
        std::string remainder;
        std::getline (words, remainder);
        // The remainder still begins with the blank that followed the name, so joining the two
        // gives back the text as written, with the blanks inside a clip's path intact.
        return parseSamplerCommand (name + remainder, command);
    }
    if (target == "deck1")
        command.deck = 0;
    else if (target == "deck2")
        command.deck = 1;
    else
        return "bad target \"" + target + "\" (deck1, deck2, mixer or sampler)";

    // Jog words are tried first, so a name in both tables would be taken as a jog word.
    if (isJogCommand (name))
    {
        std::vector<std::string> arguments;
        for (std::string word; words >> word;)
            arguments.push_back (word);
        return parseJogCommand (name, arguments, command);
    }
    const auto* entry = findDeckWord (name);
    if (entry == nullptr)
        return "unknown command \"" + name + "\"";
    // Deck words get the raw rest of the line rather than split words, because a path may contain
    // blanks.
    std::string remainder;
    std::getline (words, remainder);
    return parseDeckCommand (*entry, remainder, command);
}
} // namespace

bool parseScriptNumber (const std::string& word, double& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    value = std::strtod (word.c_str(), &end);
    // The end pointer must reach the end of the word, so "12ms" fails at the m. Overflow such as
    // "1e999" gives infinity and fails too. By then value has been overwritten, so callers use it
    // only after true.
    return end == word.c_str() + word.size() && std::isfinite (value);
}

std::string parseMixCommand (const std::string& line, MixCommand& command)
{
    // A script line whose time is 0.
    return parseLine ("0 " + trimScriptText (line), command);
}

MixScript parseMixScript (const std::string& text)
{
    MixScript script;
    std::istringstream lines (text);
    int number = 0;
    for (std::string line; std::getline (lines, line);)
    {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the text.
        ++number;
        const auto content = trimScriptText (line);
        if (content.empty() || content[0] == '#')
            continue;

        MixCommand command;
        command.line = number;
        if (const auto problem = parseLine (content, command); ! problem.empty())
        {
            script.error = "line " + std::to_string (number) + ": " + problem;
            // An error leaves no commands behind, so a script that failed cannot be carried out in
            // part.
            script.commands.clear();
            return script;
        }
        script.commands.push_back (std::move (command));
    }

    // Commands with the same time keep the order of their lines, which a plain sort would not
    // promise.
    std::stable_sort (script.commands.begin(), script.commands.end(),
                      [] (const MixCommand& a, const MixCommand& b) { return a.timeMs < b.timeMs; });
    return script;
}

std::string mixScriptHelp()
{
    return "Script lines: TIME_MS TARGET COMMAND ARGS (TARGET deck1, deck2, mixer or sampler; '#' starts "
           "a comment line).\nA command runs before the first block that starts at or after its time.\n"
         + deckScriptHelp() + jogScriptHelp() + mixerScriptHelp() + samplerScriptHelp();
}

std::string mixCommandName (const MixCommand& command)
{
    // parseJogCommand sets jogEntry and not entry, so a jog word gives an empty name as well.
    return command.entry != nullptr ? std::string (command.entry->name) : std::string();
}

bool toScriptBeats (double value, ScriptBeats& beats)
{
    // Tries 1, 2, 4 up to 64 and stops at the first denominator that makes the value whole, which
    // gives lowest terms. For 0.75 the products are 0.75, 1.5 and 3, so the answer is 3/4. A third
    // never becomes whole and is refused, as is a numerator above 65535, which would not fit the
    // fraction's type.
    for (int denominator = 1; denominator <= 64; denominator *= 2)
    {
        const double numerator = value * denominator;
        if (numerator == std::floor (numerator) && numerator >= 0.0 && numerator <= 65535.0)
        {
            beats = ScriptBeats (static_cast<unsigned short> (numerator), static_cast<unsigned short> (denominator));
            return true;
        }
    }
    return false;
}

bool parseBeatLength (const std::string& word, ScriptBeats& beats)
{
    double value = 0.0;
    char* end = nullptr;
    value = std::strtod (word.c_str(), &end);
    return ! word.empty() && end == word.c_str() + word.size() && std::isfinite (value) && value > 0.0
           && toScriptBeats (value, beats);
}

bool parseSpan (const std::string& word, int& inMs, int& outMs)
{
    // The search starts at the second character, so a leading minus stays with IN: "-5-10" is read
    // as -5 and 10 and then refused as negative. "500-1000" splits at index 3.
    const auto dash = word.find ('-', 1);
    if (dash == std::string::npos)
        return false;
    double in = 0.0, out = 0.0;
    char* end = nullptr;
    const auto inText = word.substr (0, dash);
    const auto outText = word.substr (dash + 1);
    in = std::strtod (inText.c_str(), &end);
    if (inText.empty() || end != inText.c_str() + inText.size())
        return false;
    out = std::strtod (outText.c_str(), &end);
    if (outText.empty() || end != outText.c_str() + outText.size())
        return false;
    // The upper limit keeps OUT times 44.1 within a 32-bit int, about 48.7 million milliseconds.
    // The checks refuse NaN, which never equals its floor, and infinity. The outputs are written
    // only after all of them pass.
    if (in != std::floor (in) || out != std::floor (out) || in < 0.0 || out <= in || out > 2147483647.0 / 44.1)
        return false;
    inMs = static_cast<int> (in);
    outMs = static_cast<int> (out);
    return true;
}

std::vector<std::string> scriptWordsOf (const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream (text);
    for (std::string word; stream >> word;)
        words.push_back (word);
    return words;
}

std::string trimScriptText (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t\r");
    // A text of nothing but blanks has to leave here, as substr throws on a start of npos.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of (" \t\r");
    return text.substr (first, last - first + 1);
}

} // namespace vqxfrm
