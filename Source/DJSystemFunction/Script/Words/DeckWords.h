#pragma once

#include <string>

namespace vqxfrm
{

struct MixCommand;

// What a deck word takes after its name.
enum class MixArguments
{
    none,      // no argument
    path,      // one path (the rest of the line)
    numberAndPath, // a number, then a path (the rest of the line)
    number,    // one number
    twoNumbers,
    threeNumbers,
    onOff,     // on | off
    onOffToggle,
    direction,          // fwd | back
    numberAndDirection, // a number, then fwd | back
    directionAndNumber, // fwd | back, then a number
    spans,              // IN-OUT words in whole milliseconds (none: an empty list)
    beatList,           // one or more beat lengths
    choice,             // one of the words the usage lists (a|b|c), as its index
    key                 // a key name, 1A..12B or none, as its key code
};

// One deck word: its name, arguments and --help text.
struct MixCommandEntry
{
    const char* name;
    MixArguments arguments;
    const char* usage;
    const char* help;
};

// The deck word named `name`; null for none.
const MixCommandEntry* findDeckWord (const std::string& name);

// Parses the arguments of a deck word (`remainder`, the text after its
// name) into `command`; an empty answer when they are good, otherwise what
// is wrong.
std::string parseDeckCommand (const MixCommandEntry& entry, const std::string& remainder, MixCommand& command);

// Why a parsed deck command's numbers are outside its word's range (what
// needs no deck to tell); empty when they fit. Whoever carries the words out
// asks this first.
std::string checkDeckArguments (const MixCommand& command);

// The deck words and their arguments, one per line, for --help.
std::string deckScriptHelp();

} // namespace vqxfrm
