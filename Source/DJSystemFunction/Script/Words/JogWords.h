#pragma once

#include <string>
#include <vector>

namespace vqxfrm
{

struct MixCommand;

// The jog words of a deck target: a jog processor chain on the deck
// (jogchain scratch|search usb|ble), jog counts at script times (jog COUNT
// [EVERY_MS UNTIL_MS]), the platter's touch sensor (jogtouch on|off), the
// deck's jog pause (jogpause on|off) and the jog settings (jogset KEY
// VALUE).
struct JogCommandEntry
{
    const char* name;
    const char* usage;
    const char* help;
};

// True for a jog word.
bool isJogCommand (const std::string& name);
// Parses the arguments of a jog word into `command`; an empty answer when
// they are good, otherwise what is wrong.
std::string parseJogCommand (const std::string& name, const std::vector<std::string>& arguments, MixCommand& command);
// The jog words and their arguments, one per line, for --help.
std::string jogScriptHelp();

} // namespace vqxfrm
