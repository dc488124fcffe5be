/*
 * Turns script text into deck commands in time order and later carries them out. The table
 * kCommands ties it together: parseLine finds a command's row by name and checks the arguments by
 * the row's kind, mixScriptHelp prints the rows, and applyMixCommand calls the row's function.
 * Each parsed command keeps a pointer to its row, which stays valid because the table has static
 * storage. Parsing touches no deck, so a track that cannot be opened shows up only when its load
 * command runs.
 */
#include "MixScript.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vqxfrm
{

// Rates of the vinyl ramps: speed per millisecond.
constexpr float kLowestVinylRate = 1e-06f;
// Both limits also appear as text in the usage of vinylrates, so change them together. The lower
// one keeps a rate above zero.
constexpr float kHighestVinylRate = 1000.0f;

// Selects the argument check in parseLine. That switch has no default, so a new kind without a
// case there would accept any arguments.
enum class MixArguments
{
    none,      // no argument
    path,      // one path (the rest of the line)
    number,    // one number
    twoNumbers,
    onOff,     // on | off
    onOffToggle
};

// One row of the command table. The apply function returns false with a bare reason in error;
// applyMixCommand puts the line number in front.
struct MixCommandSpec
{
    const char* name;
    MixArguments arguments;
    const char* usage;
    const char* help;
    bool (*apply) (const MixCommand&, DjPlayerUnit&, std::string&);
};

namespace
{
// Opens the track completely before the deck is asked to take it, so a file that fails to open
// leaves the deck with what it had.
bool load (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    const auto& config = deck.getConfig();
    StereoAudioSourcePtr<PagingAudioSource> source (config.createAudioSource (deck.getCore().getOutputSampleRate(), -1));
    // The checks run from left to right, so load is not called on a null source. A track that
    // opens but holds no samples is refused as well.
    if (source.get() == nullptr
        || ! source->load (juce::String::fromUTF8 (command.text.c_str()), &AudioReaderFactory::getInstance(), nullptr)
        || source->getLength() <= 0)
    {
        error = "no reader opens " + command.text;
        return false;
    }

    // Only the location and a tempo are filled in. The tempo is the configured default, not one
    // measured from the track.
    DjPlayerAudioSourceInfo info;
    info.location = juce::String::fromUTF8 (command.text.c_str());
    info.tempo = static_cast<float> (config.defaultBpm);
    deck.getCore().reqSetAudioSource (nullptr, source.get(), info, true, nullptr);
    return true;
}

bool play (const MixCommand&, DjPlayerUnit& deck, std::string&)
{
    deck.getTransport()->triggerPlay (nullptr, DjPlayerCore::kNoPlayPosition);
    return true;
}

bool pause (const MixCommand&, DjPlayerUnit& deck, std::string&)
{
    deck.getTransport()->triggerPause (nullptr);
    return true;
}

bool tempo (const MixCommand& command, DjPlayerUnit& deck, std::string&)
{
    deck.getTransport()->reqSetBaseTempoRatio (nullptr, static_cast<float> (command.values[0]));
    return true;
}

bool masterTempo (const MixCommand& command, DjPlayerUnit& deck, std::string&)
{
    // The on|off kind lets only 1 or 0 through the parser, and that number is passed on as the
    // type.
    deck.getStretchBehavior()->reqSetMasterTempoType (nullptr, command.switchValue);
    return true;
}

bool bend (const MixCommand& command, DjPlayerUnit& deck, std::string&)
{
    deck.getStretchBehavior()->reqSetBendRatioDiff (nullptr, static_cast<float> (command.values[0]));
    return true;
}

bool slope (const MixCommand& command, DjPlayerUnit& deck, std::string&)
{
    deck.getStretchBehavior()->reqSetBendSlope (nullptr, static_cast<float> (command.values[0]), false);
    return true;
}

bool scratch (const MixCommand& command, DjPlayerUnit& deck, std::string&)
{
    deck.getTransport()->triggerScratch (nullptr, static_cast<float> (command.values[0]));
    return true;
}

bool stopScratch (const MixCommand&, DjPlayerUnit& deck, std::string&)
{
    deck.getTransport()->triggerStopScratch (nullptr, true);
    return true;
}

bool vinylRates (const MixCommand& command, DjPlayerUnit& deck, std::string&)
{
    const float stop = static_cast<float> (command.values[0]);
    // A negative start rate means the stop rate is used for both: "0.01 -1" gives 0.01 twice. Zero
    // is not negative, so "0.01 0" gives a start rate of 0, which the clamp below raises to 1e-06.
    const float start = command.values[1] >= 0.0 ? static_cast<float> (command.values[1]) : stop;
    deck.getStretchBehavior()->getVinylSpeedAdjustor().setRates (std::clamp (stop, kLowestVinylRate, kHighestVinylRate),
                                                                 std::clamp (start, kLowestVinylRate, kHighestVinylRate),
                                                                 -1, -1);
    return true;
}

bool vinyl (const MixCommand& command, DjPlayerUnit& deck, std::string&)
{
    auto& adjustor = deck.getStretchBehavior()->getVinylSpeedAdjustor();
    // Toggle is resolved when the command runs, not when it is parsed, so it depends on the mode
    // earlier commands have left.
    adjustor.setVinylMode (command.switchValue == 2 ? ! adjustor.isVinylMode() : command.switchValue == 1);
    return true;
}

// The one table: parsing, --help and carrying out all come from it.
const MixCommandSpec kCommands[] = {
    { "load", MixArguments::path, "PATH", "load a track (the deck stops)", load },
    { "play", MixArguments::none, "", "play (with the vinyl start ramp)", play },
    { "pause", MixArguments::none, "", "pause (with the vinyl stop ramp)", pause },
    { "tempo", MixArguments::number, "RATIO", "tempo as a ratio difference, -1..1 (0.06 is +6 %)", tempo },
    { "mastertempo", MixArguments::onOff, "on|off", "keep the key while the tempo changes", masterTempo },
    { "bend", MixArguments::number, "RATIO", "pitch bend as a ratio difference", bend },
    { "slope", MixArguments::number, "PERCENT_PER_MS", "bend by a slope each block (0 stops), up to 0.42", slope },
    { "scratch", MixArguments::number, "SPEED", "hold the record at a speed factor (1 is normal play)", scratch },
    { "stopscratch", MixArguments::none, "", "let go of the record", stopScratch },
    { "vinylrates", MixArguments::twoNumbers, "STOP START", "ramp rates in speed per ms, 1e-6..1000 (START < 0: STOP)",
      vinylRates },
    { "vinyl", MixArguments::onOffToggle, "on|off|toggle", "use the ramp rates (off: ramps end within a block)", vinyl },
};

// Succeeds only if strtod consumes the whole word: "1.5" passes and "1.5x" does not. The finite
// check rejects "inf", "nan" and overflowing input such as "1e999". On failure value may already
// have been overwritten, so callers must look at the result first.
bool parseNumber (const std::string& word, double& value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    value = std::strtod (word.c_str(), &end);
    return end == word.c_str() + word.size() && std::isfinite (value);
}

// Carriage returns count as blanks, so scripts with Windows line ends parse the same. Blanks
// inside the text stay, and text of blanks alone gives an empty string.
std::string trim (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of (" \t\r");
    return text.substr (first, last - first + 1);
}

// Returns an empty string on success, otherwise what is wrong, without the line number. The
// command is filled in step by step, so after a failure it is only partly set and must be dropped.
std::string parseLine (const std::string& line, MixCommand& command)
{
    std::istringstream words (line);
    std::string timeWord, target, name;
    // Words that are not there stay empty and fail their own check below; a line with only a time
    // is reported as a bad target.
    words >> timeWord >> target >> name;

    if (! parseNumber (timeWord, command.timeMs) || command.timeMs < 0.0)
        return "bad time \"" + timeWord + "\" (milliseconds from 0)";
    if (target == "deck1")
        command.deck = 0;
    else if (target == "deck2")
        command.deck = 1;
    else
        return "bad target \"" + target + "\" (deck1 or deck2)";

    const auto found = std::find_if (std::begin (kCommands), std::end (kCommands),
                                     [&] (const MixCommandSpec& spec) { return name == spec.name; });
    if (found == std::end (kCommands))
        return "unknown command \"" + name + "\"";
    command.spec = &*found;

    // The remainder is kept in two forms: as raw text for a path, which may contain blanks, and
    // split into words for the other kinds.
    std::string remainder;
    std::getline (words, remainder);
    std::vector<std::string> rest;
    std::istringstream restWords (remainder);
    for (std::string word; restWords >> word;)
        rest.push_back (word);

    // Gives, for example, "usage: TIME_MS TARGET tempo RATIO".
    const auto usage = [&] { return std::string ("usage: TIME_MS TARGET ") + found->name + " " + found->usage; };
    switch (found->arguments)
    {
        case MixArguments::none:
            if (! rest.empty())
                return usage();
            break;
        case MixArguments::path:
            // "0 deck1 load My Track.wav" yields "My Track.wav". Quotes are not treated specially
            // and would become part of the path.
            command.text = trim (remainder);
            if (command.text.empty())
                return usage();
            break;
        case MixArguments::number:
            // The count is tested first, so rest[0] is read only when it exists; extra words are
            // an error too.
            if (rest.size() != 1 || ! parseNumber (rest[0], command.values[0]))
                return usage();
            break;
        case MixArguments::twoNumbers:
            if (rest.size() != 2 || ! parseNumber (rest[0], command.values[0]) || ! parseNumber (rest[1], command.values[1]))
                return usage();
            break;
        case MixArguments::onOff:
        // Both kinds share the checks below; "toggle" passes only for this second one.
        case MixArguments::onOffToggle:
            if (rest.size() != 1)
                return usage();
            if (rest[0] == "on")
                command.switchValue = 1;
            else if (rest[0] == "off")
                command.switchValue = 0;
            else if (rest[0] == "toggle" && found->arguments == MixArguments::onOffToggle)
                command.switchValue = 2;
            else
                return usage();
            break;
    }
    return {};
}
} // namespace

// Reads line by line and gives up at the first bad one. The commands read so far are cleared then,
// so a script with an error never holds a partial list.
MixScript parseMixScript (const std::string& text)
{
    MixScript script;
    std::istringstream lines (text);
    int number = 0;
    for (std::string line; std::getline (lines, line);)
    {
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in the text.
        ++number;
        const auto content = trim (line);
        if (content.empty() || content[0] == '#')
            continue;

        MixCommand command;
        command.line = number;
        if (const auto problem = parseLine (content, command); ! problem.empty())
        {
            script.error = "line " + std::to_string (number) + ": " + problem;
            script.commands.clear();
            return script;
        }
        script.commands.push_back (std::move (command));
    }

    // Stable, so commands with equal times keep their order in the script: a load followed by a
    // play at time 0 stays that way. MixRunner::run needs the ascending order, because it only
    // looks at the next command.
    std::stable_sort (script.commands.begin(), script.commands.end(),
                      [] (const MixCommand& a, const MixCommand& b) { return a.timeMs < b.timeMs; });
    return script;
}

std::string mixScriptHelp()
{
    std::string help = "Script lines: TIME_MS TARGET COMMAND ARGS (TARGET deck1 or deck2; '#' starts a comment line).\n"
                       "A command runs before the first block that starts at or after its time.\nCommands:\n";
    for (const auto& spec : kCommands)
    {
        std::string head = std::string ("  ") + spec.name + (spec.usage[0] != '\0' ? " " : "") + spec.usage;
        // Pads the name and usage to column 34, with at least two blanks before the help text: a
        // head of 20 characters grows to 34, one of 40 would grow to 42.
        head.resize (std::max<std::size_t> (head.size() + 2, 34), ' ');
        help += head + spec.help + "\n";
    }
    return help;
}

bool applyMixCommand (const MixCommand& command, DjPlayerUnit& deck, std::string& error)
{
    // Tested before the call, because the row pointer is followed below and the functions use the
    // deck's parts without checks of their own.
    if (command.spec == nullptr || ! deck.isComplete())
    {
        error = "line " + std::to_string (command.line) + ": the deck cannot take commands";
        return false;
    }
    if (! command.spec->apply (command, deck, error))
    {
        error = "line " + std::to_string (command.line) + ": " + error;
        return false;
    }
    return true;
}

} // namespace vqxfrm
