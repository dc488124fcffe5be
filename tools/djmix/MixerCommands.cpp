#include "MixerCommands.h"

#include "MixScript.h"

#include "Source/mixer/DjMixerUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vqxfrm
{

// One argument of a mixer command, as the script writes it.
enum class MixerArgument
{
    none,
    deck,     // deck1 | deck2: the channel, into MixCommand::deck
    position, // 0..1, into the next value
    number,   // any finite number, into the next value
    trimDb,   // a gain in dB within kTrimGainRangeDb, into the next value
    whole,    // a whole number, into the next value
    band,     // high | mid | low (bands 0, 1, 2), into the next value
    assign,   // a | b | thru (0, 1, 2), into the next value
    onOff     // on | off, into MixCommand::switchValue
};

struct MixerCommandEntry
{
    const char* name;
    MixerArgument arguments[3];
    const char* usage;
    const char* help;
    int (*apply) (DjMixerUnit&, const MixCommand&);
};

namespace
{
using A = MixerArgument;

// The trim gain's range: enough for any track's loudness correction.
constexpr double kTrimGainRangeDb = 24.0;

float value (const MixCommand& c, int i) { return static_cast<float> (c.values[i]); }
int whole (const MixCommand& c, int i) { return static_cast<int> (c.values[i]); }
bool on (const MixCommand& c) { return c.switchValue != 0; }

// setMasterVolumeEnabled answers nothing: it always takes.
int masterVolumeStage (DjMixerUnit& m, const MixCommand& c)
{
    m.setMasterVolumeEnabled (on (c));
    return 0;
}

// The one table of mixer commands: parsing, --help and carrying out.
const MixerCommandEntry kMixerCommands[] = {
    { "mixer", { A::onOff }, "on|off",
      "the internal mixer (off: deck1 leaves on the master pair, deck2 on the headphone pair, each through a limiter; "
      "on restores every setting)",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setMixerEnabled (on (c)); } },
    { "trim", { A::deck, A::position }, "deck1|deck2 X", "channel trim 0..1 (step 127 of 255 is the default)",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setDigitalTrim (c.deck, value (c, 0)); } },
    { "digitaltrim", { A::onOff }, "on|off", "the trims (off: every channel at unity gain)",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setDigitalTrimEnabled (on (c)); } },
    { "trimgain", { A::trimDb }, "DB (-24..24)", "gain in dB added to every channel's trim",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setDigitalTrimGain (value (c, 0)); } },
    { "eq", { A::deck, A::band, A::position }, "deck1|deck2 high|mid|low X", "an equaliser or isolator knob 0..1",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setEqualizer (c.deck, whole (c, 0), value (c, 1)); } },
    { "eqmode", { A::whole }, "MODE", "tone controls of every channel: 0 or 2 isolator, 1 equaliser, 3 the other equaliser",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setEqualizerMode (whole (c, 0)); } },
    { "fader", { A::deck, A::position }, "deck1|deck2 X", "channel fader 0..1",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setChannelFader (c.deck, value (c, 0)); } },
    { "fadercurve", { A::whole }, "CURVE", "channel fader curve 0..2",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setChannelFaderCurve (whole (c, 0)); } },
    { "xfader", { A::position }, "X", "crossfader 0 (side A) .. 1 (side B)",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setCrossFader (value (c, 0)); } },
    { "xfadercurve", { A::whole, A::whole }, "TYPE CURVE", "crossfader curve: type 0 curves 0..2, type 1 curves 0..32",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setCrossFaderCurve (whole (c, 0), whole (c, 1)); } },
    { "assign", { A::deck, A::assign }, "deck1|deck2 a|b|thru", "crossfader side of a channel (thru: not crossfaded)",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setCrossFaderAssign (c.deck, whole (c, 0)); } },
    { "mute", { A::deck, A::onOff }, "deck1|deck2 on|off", "channel mute",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setChannelMute (c.deck, on (c)); } },
    { "cue", { A::deck, A::onOff }, "deck1|deck2 on|off", "a channel on the headphones",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setHeadphoneCue (c.deck, on (c)); } },
    { "mastercue", { A::onOff }, "on|off", "the master on the headphones",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setHeadphoneMasterCue (on (c)); } },
    { "hpmix", { A::position }, "X", "headphone mix 0 (cue) .. 1 (master)",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setRateHeadphoneCueMix (value (c, 0)); } },
    { "hplevel", { A::position }, "X", "headphone level 0..1",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setHeadphoneCueLevel (value (c, 0)); } },
    { "master", { A::position }, "X", "master volume 0..1 (step 512 of 1023 is the default, 818 is 0 dB)",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setMasterVolume (value (c, 0)); } },
    { "mastervolume", { A::onOff }, "on|off", "the master volume stage (off: unity gain)", masterVolumeStage },
    { "outputmute", { A::onOff }, "on|off", "mute the master and headphone outputs",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setOutputMute (on (c)); } },
    { "samplervolume", { A::position }, "X", "the mixer's sampler channel volume 0..1",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setSamplerVolume (value (c, 0)); } },
    { "samplercue", { A::onOff }, "on|off", "the sampler on the headphones",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setSamplerCue (on (c)); } },
};

int indexOf (const std::string& word, std::initializer_list<const char*> names)
{
    int i = 0;
    for (const char* name : names)
    {
        if (word == name)
            return i;
        ++i;
    }
    return -1;
}

// Reads one argument; false when the word does not fit it.
bool parseArgument (MixerArgument kind, const std::string& word, MixCommand& command, int& nextValue)
{
    double number = 0.0;
    switch (kind)
    {
        case A::none:
            return false;
        case A::deck:
            command.deck = indexOf (word, { "deck1", "deck2" });
            return command.deck >= 0;
        case A::position:
            if (! parseScriptNumber (word, number) || number < 0.0 || number > 1.0)
                return false;
            break;
        case A::number:
            if (! parseScriptNumber (word, number))
                return false;
            break;
        case A::trimDb:
            if (! parseScriptNumber (word, number) || std::abs (number) > kTrimGainRangeDb)
                return false;
            break;
        case A::whole:
            if (! parseScriptNumber (word, number) || number != std::floor (number) || std::abs (number) > 1.0e6)
                return false;
            break;
        case A::band:
            number = indexOf (word, { "high", "mid", "low" });
            if (number < 0)
                return false;
            break;
        case A::assign:
            number = indexOf (word, { "a", "b", "thru" });
            if (number < 0)
                return false;
            break;
        case A::onOff:
            command.switchValue = indexOf (word, { "off", "on" });
            return command.switchValue >= 0;
    }
    command.values[nextValue++] = number;
    return true;
}

const char* resultText (int result)
{
    switch (result)
    {
        case 1: return "not ready";
        case 2: return "not supported";
        case 3: return "bad argument or no change";
        default: return "failed";
    }
}
} // namespace

std::string parseMixerCommand (const std::vector<std::string>& words, MixCommand& command)
{
    const std::string name = words.empty() ? std::string() : words[0];
    const auto found = std::find_if (std::begin (kMixerCommands), std::end (kMixerCommands),
                                     [&] (const MixerCommandEntry& entry) { return name == entry.name; });
    if (found == std::end (kMixerCommands))
        return "unknown mixer command \"" + name + "\"";
    command.mixerEntry = &*found;

    const auto usage = std::string ("usage: TIME_MS mixer ") + found->name + " " + found->usage;
    std::size_t count = 0;
    while (count < std::size (found->arguments) && found->arguments[count] != A::none)
        ++count;
    if (words.size() != count + 1)
        return usage;
    int nextValue = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (! parseArgument (found->arguments[i], words[i + 1], command, nextValue))
            return usage;
    return {};
}

std::string mixerScriptHelp()
{
    return commandTableHelp ("Mixer commands (TARGET mixer; deck1 and deck2 are the mixer's channels 1 and 2):\n",
                             kMixerCommands);
}

bool applyMixerCommand (const MixCommand& command, DjMixerUnit* mixer, std::string& error)
{
    const auto where = "line " + std::to_string (command.line) + ": ";
    if (command.mixerEntry == nullptr || mixer == nullptr)
    {
        error = where + "there is no mixer to take the command";
        return false;
    }
    const int result = command.mixerEntry->apply (*mixer, command);
    if (result == 0)
        return true;
    error = where + "the mixer refused " + command.mixerEntry->name + " (" + std::to_string (result) + ", "
          + resultText (result) + ")";
    return false;
}

} // namespace vqxfrm
