#include "MixJogs.h"

#include "MixRenderer.h"
#include "MixScript.h"

#include "Source/controller/jog/JogClock.h"
#include "Source/controller/jog/JogProcessor.h"
#include "Source/controller/jog/PlayerJogDeck.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

struct JogCommandEntry
{
    const char* name;
    const char* usage;
    const char* help;
};

namespace
{
constexpr int kCountsPerRotation = 420;

const JogCommandEntry kJogCommands[] = {
    { "jogchain", "scratch|search usb|ble", "a controller's scratch or search jog chain on the deck (USB or Bluetooth LE timing)" },
    { "jog", "COUNT [EVERY_MS UNTIL_MS]", "jog counts to the deck's chain: once, or every EVERY_MS until UNTIL_MS (script time)" },
    { "jogtouch", "on|off", "the jog platter is touched or let go" },
    { "jogpause", "on|off", "the deck's jog pause" },
    { "jogset", "Vinyl|Rpm|BendRatio|loopAdjust|jogSampler VALUE", "a jog setting (on|off or a number)" },
};

const JogCommandEntry* findJogCommand (const std::string& name)
{
    const auto found = std::find_if (std::begin (kJogCommands), std::end (kJogCommands),
                                     [&] (const JogCommandEntry& entry) { return name == entry.name; });
    return found != std::end (kJogCommands) ? &*found : nullptr;
}

bool parseSwitch (const std::string& word, int& value)
{
    if (word == "on" || word == "off")
    {
        value = word == "on" ? 1 : 0;
        return true;
    }
    return false;
}
} // namespace

bool isJogCommand (const std::string& name)
{
    return findJogCommand (name) != nullptr;
}

std::string parseJogCommand (const std::string& name, const std::vector<std::string>& rest, MixCommand& command)
{
    const auto* entry = findJogCommand (name);
    if (entry == nullptr)
        return "unknown command \"" + name + "\"";
    command.jogEntry = entry;
    const auto usage = std::string ("usage: TIME_MS TARGET ") + entry->name + " " + entry->usage;
    const std::string word = entry->name;
    if (word == "jogchain")
    {
        if (rest.size() != 2 || (rest[0] != "scratch" && rest[0] != "search") || (rest[1] != "usb" && rest[1] != "ble"))
            return usage;
        command.switchValue = rest[0] == "search" ? 1 : 0;
        command.values[0] = rest[1] == "ble" ? 1.0 : 0.0;
    }
    else if (word == "jog")
    {
        if ((rest.size() != 1 && rest.size() != 3) || ! parseScriptNumber (rest[0], command.values[0]))
            return usage;
        if (rest.size() == 3
            && (! parseScriptNumber (rest[1], command.values[1]) || ! parseScriptNumber (rest[2], command.values[2])
                || command.values[1] <= 0.0))
            return usage + " (EVERY_MS above 0)";
    }
    else if (word == "jogtouch" || word == "jogpause")
    {
        if (rest.size() != 1 || ! parseSwitch (rest[0], command.switchValue))
            return usage;
    }
    else
    {
        static const char* const keys[] = { "Vinyl", "Rpm", "BendRatio", "loopAdjust", "jogSampler" };
        if (rest.size() != 2 || std::find (std::begin (keys), std::end (keys), rest[0]) == std::end (keys))
            return usage;
        int on = 0;
        if (parseSwitch (rest[1], on))
            command.values[0] = on;
        else if (! parseScriptNumber (rest[1], command.values[0]))
            return usage;
        command.text = rest[0];
    }
    return {};
}

std::string jogScriptHelp()
{
    return commandTableHelp ("Jog commands (deck targets):\n", kJogCommands);
}

//==============================================================================
MixJogs::MixJogs (MixRenderer& renderer)
{
    for (int i = 0; i < MixRenderer::kDecks; ++i)
        decks.push_back (std::make_unique<DjController::PlayerJogDeck> (renderer.getDeck (i).getControl()));
    chains.resize (decks.size());
    DjController::JogClock::setManualMs (kClockOriginMs);
    setInstance (this);
}

MixJogs::~MixJogs()
{
    chains.clear();
    setInstance (nullptr);
    DjController::JogClock::useSystemTime();
}

DjController::JogDeck* MixJogs::getDeck (int index) const
{
    return index >= 0 && index < (int) decks.size() ? decks[(std::size_t) index].get() : nullptr;
}

bool MixJogs::apply (const MixCommand& command, std::string& error)
{
    const std::string word = command.jogEntry->name;
    const int number = command.deck + 1;
    auto& chain = chains[(std::size_t) command.deck];
    const double now = kClockOriginMs + command.timeMs;
    if (word == "jogchain")
    {
        const bool ble = command.values[0] != 0.0;
        chain.reset();
        trains.erase (std::remove_if (trains.begin(), trains.end(), [&] (const Train& t) { return t.deck == command.deck; }),
                      trains.end());
        auto made = command.switchValue == 1 ? DjController::createSearchChain (number, ble ? 5 : 2, ble ? -1 : 0)
                                             : DjController::createScratchChain (number, ble ? -1 : 2, ble ? 5.0 : 2.0);
        made->setCountPerRotate (kCountsPerRotation);
        chain = std::make_unique<djplay::JogProcessor> (number, command.switchValue == 1 ? "@JogSearch" : "@JogScratch",
                                                        std::move (made));
        return true;
    }
    if (chain == nullptr)
    {
        error = "line " + std::to_string (command.line) + ": " + word + " needs a jogchain on the deck first";
        return false;
    }
    if (word == "jog")
    {
        Train train { command.deck, command.values[0], command.values[1], command.values[2], command.timeMs };
        if (train.everyMs <= 0.0)
            train.untilMs = train.nextMs;
        trains.push_back (train);
    }
    else if (word == "jogtouch")
        chain->jogTouch (command.switchValue != 0, now);
    else if (word == "jogpause")
        chain->getChain().setJogPause (command.switchValue != 0, now);
    else if (command.text == "BendRatio")
        chain->setBendRatio (command.values[0]);
    else
    {
        const bool isSwitch = command.text != "Rpm";
        const auto value = isSwitch ? djplay::DeviceVariant::ofBool (command.values[0] != 0.0)
                                    : djplay::DeviceVariant::ofInt ((int) std::lround (command.values[0]));
        chain->setProperty (command.text, value);
    }
    return true;
}

void MixJogs::beforeBlock (double startMs)
{
    DjController::JogClock::setManualMs (kClockOriginMs + startMs);
    for (auto& train : trains)
        for (auto& chain = chains[(std::size_t) train.deck]; chain != nullptr && train.nextMs <= startMs + 1e-9
                                                            && train.nextMs <= train.untilMs + 1e-9;)
        {
            chain->jogCount (train.count, kClockOriginMs + train.nextMs);
            train.nextMs = train.everyMs > 0.0 ? train.nextMs + train.everyMs : train.untilMs + 1.0;
        }
    trains.erase (std::remove_if (trains.begin(), trains.end(), [] (const Train& t) { return t.nextMs > t.untilMs + 1e-9; }),
                  trains.end());
}

} // namespace vqxfrm
