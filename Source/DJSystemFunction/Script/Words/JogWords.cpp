/*
 * Reads the jog words of a deck's script line. isJogCommand tells the line parser whether a word
 * belongs here, and parseJogCommand then looks it up again, records its table row in the command
 * and checks its arguments. The same table gives the usage text of a refusal and the --help lines.
 * A new word needs a row there and, unless it has the key and value shape of jogset, its own
 * branch in the parser.
 */
#include "JogWords.h"

#include "MixCommand.h"
#include "MixScript.h"

#include <algorithm>
#include <iterator>

namespace vqxfrm
{

namespace
{
const JogCommandEntry kJogCommands[] = {
    { "jogchain", "scratch|search usb|ble", "a controller's scratch or search jog chain on the deck (USB or Bluetooth LE timing)" },
    { "jog", "COUNT [EVERY_MS UNTIL_MS]", "jog counts to the deck's chain: once, or every EVERY_MS until UNTIL_MS (script time)" },
    { "jogtouch", "on|off", "the jog platter is touched or let go" },
    { "jogpause", "on|off", "the deck's jog pause" },
    { "jogset", "Vinyl|Rpm|BendRatio|loopAdjust|jogSampler VALUE", "a jog setting (on|off or a number)" },
};

// The rows have static lifetime, so a command may keep the pointer for as long as it likes.
const JogCommandEntry* findJogCommand (const std::string& name)
{
    const auto found = std::find_if (std::begin (kJogCommands), std::end (kJogCommands),
                                     [&] (const JogCommandEntry& entry) { return name == entry.name; });
    return found != std::end (kJogCommands) ? &*found : nullptr;
}

// Any other word returns false and leaves value alone, which lets jogset go on to try the word as
// a number.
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
        // "search ble" gives switchValue 1 and values[0] 1; "scratch usb" gives 0 and 0.
        command.switchValue = rest[0] == "search" ? 1 : 0;
        command.values[0] = rest[1] == "ble" ? 1.0 : 0.0;
    }
    else if (word == "jog")
    {
        // One word is a single jog and leaves values[1] and values[2] as they were, 0 in a new
        // command; three words are the repeating form. Its interval must be above 0, so values[1]
        // tells the two forms apart.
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
        // "jogset Vinyl on" stores 1 in values[0] and "Vinyl" in text. The key does not decide
        // which form fits: each key takes a switch word or a number.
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

} // namespace vqxfrm
