/*
 * Applies one parsed mixer command to the mixer. mixerWord() compares the name with the controls
 * reached through the bridge and the UI components first, and looks the others up in a table of
 * engine setters. Positions come in as 0..1 and are turned into the -1..1 of the screens' sliders
 * where the target needs it. moveCrossFader() also tells the transition, so both follow one move.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"

namespace vqxfrm
{

void EngineSession::moveCrossFader (double value)
{
    // As the deck screen's crossfader: the component's slider and the mixer,
    // then the transition effect that follows it.
    const double x = value * 2.0 - 1.0;
    // The component gets the new position before the transition does. A value of 0.5 is the
    // centre, 0.
    bridge->getUiManager().getMixer()->getCrossFader()->setValue (x, false);
    bridge->getUiManager().getTransition()->crossFaderMoved ((float) x);
}

std::string EngineSession::mixerWord (const MixCommand& command, const std::string& name)
{
    auto& manager = bridge->getUiManager();
    auto& mixer = *manager.getMixer();
    const int deck = command.deck;
    // Read for each command, though only some use it. The range is not checked here.
    const double value = command.values[0];
    // The screens' sliders run -1..1.
    const auto position = [] (double v) { return (float) (v * 2.0 - 1.0); };
    if (name == "trim")
        bridge->setTrim (deck, position (value));
    else if (name == "fader")
        bridge->setChannelFader (deck, position (value));
    else if (name == "eq")
    {
        // values[0] is the band and values[1] the position: 0 is high, 1 is mid, and any other
        // number goes to low.
        const int band = (int) value;
        const float at = position (command.values[1]);
        if (band == 0)
            bridge->setIsolatorHigh (deck, at);
        else if (band == 1)
            bridge->setIsolatorMid (deck, at);
        else
            bridge->setIsolatorLow (deck, at);
    }
    else if (name == "xfader")
        moveCrossFader (value);
    else if (name == "cue")
    {
        auto& channel = *mixer.getChannel (deck);
        // The channel only offers a toggle, so it is called just when the state differs; a
        // repeated "on" would otherwise switch the cue off.
        if (channel.isHeadphoneCueOn() != (command.switchValue != 0))
            channel.toggleHeadphoneCue();
    }
    else if (name == "hpmix")
        mixer.getHeadphone()->setHeadphoneMix (position (value));
    else if (name == "samplervolume")
        manager.getSampler()->setVolume (value);
    else
    {
        // The settings no component holds: the engine facade's setters.
        const bool on = command.switchValue != 0;
        // The cast drops any fraction, so 1.9 would become 1.
        const auto whole = [&] (int i) { return (int) command.values[i]; };
        // The table is built on each call, and a lambda runs only once its entry is picked. They
        // capture by reference, so they must not outlive this call. For assign, (value + 1) % 3
        // turns 0, 1, 2 into 1, 2, 0.
        const struct
        {
            const char* name;
            std::function<int()> set;
        } setters[] = {
            // a, b, thru are the facade's sides 1, 2, 0.
            { "assign", [&] { return engine.setCrossFaderAssign (deck, (whole (0) + 1) % 3); } },
            { "hplevel", [&] { return engine.setHeadphoneCueLevel (value); } },
            { "mixer", [&] { return engine.setMixerEnabled (on); } },
            { "digitaltrim", [&] { return engine.setDigitalTrimEnabled (on); } },
            { "trimgain", [&] { return engine.setDigitalTrimGain (value); } },
            { "eqmode", [&] { return engine.setEqualizerMode (whole (0)); } },
            { "fadercurve", [&] { return engine.setChannelFaderCurve (whole (0)); } },
            { "xfadercurve", [&] { return engine.setCrossFaderCurve (whole (0), whole (1)); } },
            { "mute", [&] { return engine.setChannelMute (deck, on); } },
            { "mastercue", [&] { return engine.setHeadphoneMasterCue (on); } },
            { "samplercue", [&] { return engine.setSamplerCue (on); } },
            { "master", [&] { return engine.setMasterVolume (value); } },
            { "mastervolume", [&] { return engine.setMasterVolumeEnabled (on); } },
            { "outputmute", [&] { return engine.setOutputMute (on); } },
        };
        // name is a std::string, so this compares the text and not the pointers.
        const auto setter = std::find_if (std::begin (setters), std::end (setters),
                                          [&] (const auto& entry) { return name == entry.name; });
        if (setter == std::end (setters))
            return error ("the command screen has no mixer " + name);
        // These setters return 0 on success. The branches above check no result and end in ok.
        if (setter->set() != 0)
            return error ("the mixer refused " + name);
    }
    return ok();
}

} // namespace vqxfrm
