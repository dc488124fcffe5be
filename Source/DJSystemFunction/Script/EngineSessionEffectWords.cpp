/*
 * Carries out the fx word, which sets the knob, the on/off state or the type of a deck's colour or
 * beat effect. The word count and the fourth word pick the branch: five words set a knob, on or
 * off switches, and other text is read as an effect type. A type change also leaves a condition in
 * pending that compares the effect in force with the one asked for.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"

namespace vqxfrm
{

std::string EngineSession::fx (const std::vector<std::string>& words)
{
    const std::string usage = "usage: fx DECK colour|beat TYPE|on|off, fx DECK colour knob X, fx DECK beat level X";
    // Fewer than four words leave deck at -1, so the test below returns before it reads words[2].
    const int deck = words.size() >= 4 ? deckOf (words[1]) : -1;
    if (deck < 0 || (words[2] != "colour" && words[2] != "beat") || words.size() > 5)
        return error (usage);
    const bool beat = words[2] == "beat";
    auto& effecter = *bridge->getUiManager().getEffecter();
    auto* colour = effecter.getColourComp (deck);
    auto* beatComp = effecter.getBeatComp (deck);
    const std::string where = "deck" + std::to_string (deck + 1) + " " + words[2] + " ";
    if (words.size() == 5)
    {
        // The colour layer's COLOR knob, the beat layer's LEVEL/DEPTH: logical
        // parameter 0 of each.
        const std::string knob = beat ? "level" : "knob";
        double value = 0.0;
        if (words[3] != knob)
            return error (usage);
        if (! numberOf (words[4], value) || value < 0.0 || value > 1.0)
            return error ("the " + words[2] + " " + knob + " is 0..1");
        pending.atOnce = true;
        // The beat component takes 0..1 as given, while the colour layer takes -1..1, so 0.25
        // becomes -0.5.
        if (beat)
            beatComp->setKnob (0, value);
        else
            colour->setTouchValue (false, value * 2.0 - 1.0);
        return ok (where + knob + " " + fixed (value, 3));
    }
    if (words[3] == "on" || words[3] == "off")
    {
        const bool on = words[3] == "on";
        if (beat)
        {
            beatComp->setOnOff (0, on);
            // The state is read back, since setOnOff gives no answer that is used here.
            if (beatComp->isFxOn (0) != on)
                return error ("the beat effect is not prepared yet");
        }
        else
            colour->setLayerOn (on);
        return ok (where + words[3]);
    }

    double number = 0.0;
    int type = djplay::UiEffecter::effectNamed (beat, words[3]);
    // A known name wins over a number. A number must be whole, from -1 to one below numEffects: -1
    // is taken, 2.5 gets the error.
    if (type < 0 && numberOf (words[3], number) && number == std::floor (number) && number >= -1.0
        && number < djplay::UiEffecter::numEffects (beat))
        type = (int) number;
    else if (type < 0)
        return error ("the " + words[2] + " effects are -1 (none), " + djplay::UiEffecter::effectList (beat));
    const char* name = djplay::UiEffecter::effectName (beat, type);
    if (beat)
    {
        // The unit is selected by its choice index, not by its type; the wait set below still
        // compares types.
        const int choice = djplay::MultiBFxComp::choiceOf (type);
        if (choice < 0)
            return error ("the beat effects offered are FILTER, FLANGER, MULTI ECHO, REVERB, SPIRAL, PHASER, ROLL, TRANS");
        beatComp->selectFxUnit (0, choice);
        // In force once the component committed the prepared effect.
        pending.inForce = [beatComp, type] { return beatComp->getCommittedEffect (0) == type; };
    }
    else
    {
        colour->selectColorFx (type);
        pending.inForce = [colour, type] { return colour->getCurrentEffect() == type; };
    }
    return ok (where + (name != nullptr ? std::string (name) : std::string ("none")) + " (" + std::to_string (type) + ")");
}

} // namespace vqxfrm
