/*
 * Carries out the mixer commands of a script. applyMixerCommand looks up the command's word in a
 * table of operations, calls the matching one on the mixer unit and turns a nonzero result into a
 * message with the script line. The table's functions share one signature and take their arguments
 * from the parsed command, so a new word needs a row here whose name equals the name in its entry.
 */
#include "MixerCommands.h"

#include "Source/DJSystemFunction/Script/Words/MixCommand.h"
#include "Source/DJSystemFunction/Script/Words/MixerWords.h"

#include "Source/mixer/DjMixerUnit.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace vqxfrm
{

namespace
{
float value (const MixCommand& c, int i) { return static_cast<float> (c.values[i]); }
// Drops the fraction instead of rounding: 2.9 becomes 2 and -0.5 becomes 0.
int whole (const MixCommand& c, int i) { return static_cast<int> (c.values[i]); }
// Any nonzero value counts as on.
bool on (const MixCommand& c) { return c.switchValue != 0; }

// setMasterVolumeEnabled answers nothing: it always takes.
int masterVolumeStage (DjMixerUnit& m, const MixCommand& c)
{
    // The call has no result to pass on, so the 0 that applyMixerCommand reads as success is
    // supplied here.
    m.setMasterVolumeEnabled (on (c));
    return 0;
}

// Each mixer word's operation on the mixer unit.
const struct
{
    // Compared exactly, including case, so the order of the rows does not matter.
    const char* name;
    // Returns the mixer's result code, 0 for success. The lambdas below capture nothing, which
    // lets them convert to this plain function pointer; operations for one channel take it from
    // the command's deck.
    int (*apply) (DjMixerUnit&, const MixCommand&);
} kMixerOperations[] = {
    { "mixer",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setMixerEnabled (on (c)); } },
    { "trim",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setDigitalTrim (c.deck, value (c, 0)); } },
    { "digitaltrim",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setDigitalTrimEnabled (on (c)); } },
    { "trimgain",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setDigitalTrimGain (value (c, 0)); } },
    { "eq",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setEqualizer (c.deck, whole (c, 0), value (c, 1)); } },
    { "eqmode",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setEqualizerMode (whole (c, 0)); } },
    { "fader",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setChannelFader (c.deck, value (c, 0)); } },
    { "fadercurve",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setChannelFaderCurve (whole (c, 0)); } },
    { "xfader",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setCrossFader (value (c, 0)); } },
    { "xfadercurve",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setCrossFaderCurve (whole (c, 0), whole (c, 1)); } },
    { "assign",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setCrossFaderAssign (c.deck, whole (c, 0)); } },
    { "mute",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setChannelMute (c.deck, on (c)); } },
    { "cue",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setHeadphoneCue (c.deck, on (c)); } },
    { "mastercue",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setHeadphoneMasterCue (on (c)); } },
    { "hpmix",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setRateHeadphoneCueMix (value (c, 0)); } },
    { "hplevel",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setHeadphoneCueLevel (value (c, 0)); } },
    { "master",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setMasterVolume (value (c, 0)); } },
    { "mastervolume",
      masterVolumeStage },
    { "outputmute",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setOutputMute (on (c)); } },
    { "samplervolume",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setSamplerVolume (value (c, 0)); } },
    { "samplercue",
      [] (DjMixerUnit& m, const MixCommand& c) { return m.setSamplerCue (on (c)); } },
};

// Called only for nonzero results; codes without a text of their own read as "failed".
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

// Returns false with a reason when the command has no mixer entry, the mixer is absent, the word
// has no row or the mixer refuses. MixRunner::run ends the mix on any of these.
bool applyMixerCommand (const MixCommand& command, DjMixerUnit* mixer, std::string& error)
{
    const auto where = "line " + std::to_string (command.line) + ": ";
    const auto* entry = command.mixerEntry;
    if (entry == nullptr || mixer == nullptr)
    {
        error = where + "there is no mixer to take the command";
        return false;
    }
    // The entry comes from a separate table of words, so a word can be known there and still have
    // no operation here; that case gets its own message below.
    const auto found = std::find_if (std::begin (kMixerOperations), std::end (kMixerOperations),
                                     [&] (const auto& op) { return std::strcmp (op.name, entry->name) == 0; });
    if (found == std::end (kMixerOperations))
    {
        error = where + "djmix cannot carry out mixer " + entry->name;
        return false;
    }
    const int result = found->apply (*mixer, command);
    if (result == 0)
        return true;
    error = where + "the mixer refused " + entry->name + " (" + std::to_string (result) + ", " + resultText (result) + ")";
    return false;
}

} // namespace vqxfrm
