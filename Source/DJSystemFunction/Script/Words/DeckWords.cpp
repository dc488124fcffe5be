/*
 * Turns the text of a deck command into a filled MixCommand and judges its numbers, in steps that
 * must run in order. The name is looked up in a static table, the row found there decides how the
 * remaining text is split and stored, and the stored numbers are then held against the limits of
 * that word. Parsing checks only the form of the arguments, so a command that parsed may still be
 * refused by the range check. Both steps answer with an empty string for success and with the
 * message for the user otherwise. Words and limits sit in two tables joined by the word's name.
 */
#include "DeckWords.h"

#include "MixScript.h"

#include "Source/DJ/DjPlayer/Unit/KeySync/KeyWheel.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace vqxfrm
{

namespace
{
// The one table of deck words: parsing and --help come from it.
const MixCommandEntry kDeckWords[] = {
    { "load", MixArguments::path, "PATH", "load a track (the deck stops)" },
    { "loadgrid", MixArguments::numberAndPath, "BPM PATH [FIRST_BEAT_MS]",
      "load a track with a steady beat grid at BPM from its first beat (default 0 ms)" },
    { "eject", MixArguments::none, "", "empty the deck" },
    { "sync", MixArguments::onOff, "on|off", "follow the tempo master (the deck leads when it plays first)" },
    { "syncpolicy", MixArguments::number, "N", "0 beat sync, 1 tempo only, 2 tempo with starts in phase" },
    { "multibpm", MixArguments::onOff, "on|off", "follow half or double a far master tempo" },
    { "instantdouble", MixArguments::none, "", "load and continue the track the tempo master plays" },
    { "syncpos", MixArguments::twoNumbers, "MS MASTER_MS", "land the deck's MS on the master deck's MASTER_MS" },
    { "cue", MixArguments::none, "", "back to the memory cue and stop there" },
    { "cueplay", MixArguments::none, "", "back to the memory cue and keep playing" },
    { "seek", MixArguments::number, "MS", "move the play position to a time (waits for buffering)" },
    { "seekratio", MixArguments::number, "R", "move the play position to a fraction 0..1 of the track" },
    { "keyshift", MixArguments::number, "SEMITONES", "shift the key (refused by decks without a pitch shifter)" },
    { "key", MixArguments::key, "1A..12B|none", "the key the loaded track is in (what key sync reads)" },
    { "keysync", MixArguments::onOff, "on|off",
      "follow the key of the other deck (shifted to it, its neighbour or relative key; needs --keyshift)" },
    { "scan", MixArguments::numberAndDirection, "SPEED fwd|back",
      "scan at 0, 5, 10, 20, 40, 60, 80, 120 or 160 times (0 holds the deck)" },
    { "stopscan", MixArguments::none, "", "stop scanning" },
    { "mssearch", MixArguments::direction, "fwd|back", "move the play position 1/150 s" },
    { "autocue", MixArguments::onOff, "on|off", "cue the next loaded track at its first sound" },
    { "autocuelevel", MixArguments::number, "DB", "the level auto cue takes as sound (default -60)" },
    { "loop", MixArguments::twoNumbers, "IN_MS OUT_MS", "set the memory cue with a loop and run it" },
    { "reloop", MixArguments::none, "", "run the memory cue's loop again" },
    { "exitloop", MixArguments::none, "", "leave the running loop" },
    { "loopcut", MixArguments::none, "", "halve the running loop (its in point stays)" },
    { "loopdouble", MixArguments::none, "", "double the running loop (up to the track's end)" },
    { "loopmove", MixArguments::number, "N", "move the running loop by N of its lengths (N < 0: backwards)" },
    { "beatsearch", MixArguments::directionAndNumber, "fwd|back BEATS",
      "move the play head (and a running loop) by beats at the present beat's tempo (0: 5 ms)" },
    { "autoloop", MixArguments::number, "BEATS", "a loop of BEATS from the play head, or the running beat loop resized" },
    { "slipbeatloop", MixArguments::number, "BEATS",
      "a loop of BEATS from the quarter beat next to the play head (slip is off: a plain beat loop)" },
    { "loopbeats", MixArguments::beatList, "LIST", "the beat lengths a beat loop reports as its length (kept over loads)" },
    { "activeloops", MixArguments::spans, "IN-OUT...",
      "loops (ms) the deck enters when playing across their in point; switches that on (none: stops it)" },
    { "censor", MixArguments::twoNumbers, "IN_MS OUT_MS", "mark a censor range (both ends inclusive)" },
    { "censoring", MixArguments::onOff, "on|off", "report censoring while playing forward through censor ranges" },
    { "hotcue", MixArguments::number, "N", "launch hot cue N (0..7)" },
    { "stophotcue", MixArguments::number, "N", "release hot cue N held in hot-cue-sampler mode" },
    { "rechotcue", MixArguments::number, "N", "record hot cue N at the play position (or the running loop)" },
    { "delhotcue", MixArguments::number, "N", "delete hot cue N" },
    { "hotcueat", MixArguments::threeNumbers, "N IN_MS OUT_MS", "record hot cue N at given points (OUT_MS < 0: no loop)" },
    { "play", MixArguments::none, "", "play (with the vinyl start ramp)" },
    { "pause", MixArguments::none, "", "pause (with the vinyl stop ramp)" },
    { "tempo", MixArguments::number, "RATIO", "tempo as a ratio difference, -1..1 (0.06 is +6 %)" },
    { "mastertempo", MixArguments::onOff, "on|off", "keep the key while the tempo changes" },
    { "bend", MixArguments::number, "RATIO", "pitch bend as a ratio difference" },
    { "slope", MixArguments::number, "PERCENT_PER_MS", "bend by a slope each block (0 stops), up to 0.42" },
    { "scratch", MixArguments::number, "SPEED", "hold the record at a speed factor (1 is normal play)" },
    { "stopscratch", MixArguments::none, "", "let go of the record" },
    { "vinylrates", MixArguments::twoNumbers, "STOP START", "ramp rates in speed per ms, 1e-6..1000 (START < 0: STOP)" },
    { "vinyl", MixArguments::onOffToggle, "on|off|toggle", "use the ramp rates (off: ramps end within a block)" },
    { "slip", MixArguments::onOff, "on|off", "slip mode: scratches, loops, held hot cues and reverses run over the track" },
    { "reverse", MixArguments::none, "", "play backward" },
    { "forward", MixArguments::none, "", "play forward" },
    { "slipreverse", MixArguments::none, "", "play backward while the track runs on (forward lands back on it)" },
    { "quantize", MixArguments::onOff, "on|off", "cue, loop and hot-cue actions land on the beat grid" },
    { "qmode", MixArguments::choice, "wait|move", "quantise by waiting for the grid point or by moving at once" },
    { "qunit", MixArguments::number, "BEATS", "the quantise step in beats (steps of 1/64)" },
    { "slicer", MixArguments::onOff, "on|off", "cut the beats from the play head into 8 one-beat slices (needs a grid)" },
    { "slice", MixArguments::number, "N", "press slice N (0..7): jump there and repeat its first half beat" },
    { "release", MixArguments::none, "", "let go of the pressed slice (the deck returns to the track)" },
    { "slicermode", MixArguments::choice, "loop|follow", "the slices loop, or move on with the play head" },
    { "dvs", MixArguments::onOff, "on|off", "timecode control of a --dvs deck from its --input (off: handed back)" },
    { "dvsmode", MixArguments::choice, "internal|relative|absolute",
      "the deck plays by itself, follows the record's speed, or its speed and position" },
    { "needledrop", MixArguments::onOff, "on|off", "a needle dropped into the record's head zone moves the deck there" },
    { "calibrate", MixArguments::none, "", "balance the timecode input's level and phase (up to 10 s)" },
    { "noisecal", MixArguments::none, "", "measure the input's noise for 3 s and set the decoder's threshold above it" },
};
} // namespace

// Returns the table row whose name matches exactly, case included, or null for an unknown word.
// The row is static, so the pointer stays valid as long as the program runs and a command may keep
// it.
const MixCommandEntry* findDeckWord (const std::string& name)
{
    const auto found = std::find_if (std::begin (kDeckWords), std::end (kDeckWords),
                                     [&] (const MixCommandEntry& entry) { return name == entry.name; });
    return found != std::end (kDeckWords) ? &*found : nullptr;
}

// Fills `command` from the text after the word, by the argument kind of `entry`. An empty result
// means success. After a usage error the command may be half filled, since numbers are stored as
// they are parsed: with two numbers wanted, a bad second one leaves the first already in
// values[0].
std::string parseDeckCommand (const MixCommandEntry& entry, const std::string& remainder, MixCommand& command)
{
    // The command keeps a pointer, not a copy, so the row must outlive it. checkDeckArguments
    // later finds the limits through this pointer.
    command.entry = &entry;
    const auto rest = scriptWordsOf (remainder);
    // Builds the message only when a check fails. For seek it reads "usage: TIME_MS TARGET seek
    // MS".
    const auto usage = [&] { return std::string ("usage: TIME_MS TARGET ") + entry.name + " " + entry.usage; };
    switch (entry.arguments)
    {
        case MixArguments::none:
            if (! rest.empty())
                return usage();
            break;
        case MixArguments::path:
            // Taken from the raw remainder instead of the split words, so that spaces inside a
            // path are kept.
            command.text = trimScriptText (remainder);
            if (command.text.empty())
                return usage();
            break;
        case MixArguments::numberAndPath:
        {
            // At least two words, not exactly two: a path with spaces is split into several.
            if (rest.size() < 2 || ! parseScriptNumber (rest[0], command.values[0]))
                return usage();
            // The path begins right behind the number. The number is the first word, so the first
            // match of its text is the number itself, even if the path repeats it. With "128 Set
            // 128.wav" the match is at 0, pathStart is 3 and the text becomes "Set 128.wav". An
            // optional FIRST_BEAT_MS is not split off here; it stays at the end of the text.
            const auto pathStart = remainder.find (rest[0]) + rest[0].size();
            command.text = trimScriptText (remainder.substr (pathStart));
            if (command.text.empty())
                return usage();
            break;
        }
        case MixArguments::number:
            // The word count is tested first, which makes rest[0] valid to read and also refuses
            // surplus words.
            if (rest.size() != 1 || ! parseScriptNumber (rest[0], command.values[0]))
                return usage();
            break;
        case MixArguments::twoNumbers:
            if (rest.size() != 2 || ! parseScriptNumber (rest[0], command.values[0]) || ! parseScriptNumber (rest[1], command.values[1]))
                return usage();
            break;
        case MixArguments::threeNumbers:
            if (rest.size() != 3 || ! parseScriptNumber (rest[0], command.values[0])
                || ! parseScriptNumber (rest[1], command.values[1]) || ! parseScriptNumber (rest[2], command.values[2]))
                return usage();
            break;
        case MixArguments::directionAndNumber:
            // The number is the second word here but still goes to values[0], where the range row
            // for beatsearch reads it. "back 4" gives switchValue 0 and values[0] 4.
            if (rest.size() != 2 || (rest[0] != "fwd" && rest[0] != "back") || ! parseScriptNumber (rest[1], command.values[0]))
                return usage();
            command.switchValue = rest[0] == "fwd" ? 1 : 0;
            break;
        case MixArguments::direction:
        case MixArguments::numberAndDirection:
        {
            // Both kinds end in the direction word and differ only in the number before it, so
            // they share this branch. "10 back" stores 10 in values[0] and 0 in switchValue.
            const bool withNumber = entry.arguments == MixArguments::numberAndDirection;
            if (rest.size() != (withNumber ? 2u : 1u) || (withNumber && ! parseScriptNumber (rest[0], command.values[0])))
                return usage();
            // The size check above guarantees one or two words, so back() has a word to return.
            const auto& word = rest.back();
            if (word != "fwd" && word != "back")
                return usage();
            command.switchValue = word == "fwd" ? 1 : 0;
            break;
        }
        case MixArguments::spans:
            // Each span is parsed only to validate it; the numbers are dropped and the text is
            // handed on whole. With no words the loop does not run and the text is empty, which is
            // the accepted form for switching active loops off.
            for (const auto& word : rest)
            {
                int inMs = 0, outMs = 0;
                if (! parseSpan (word, inMs, outMs))
                    return usage() + " (IN-OUT in whole milliseconds, IN < OUT)";
            }
            command.text = trimScriptText (remainder);
            break;
        case MixArguments::beatList:
            // Unlike the spans, an empty list has no meaning here and is refused.
            if (rest.empty())
                return usage();
            for (const auto& word : rest)
            {
                // The parsed length serves the check alone; what the command carries is the text
                // stored after the loop.
                ScriptBeats beats;
                if (! parseBeatLength (word, beats))
                    return usage() + " (beat lengths above 0 in steps of 1/64)";
            }
            command.text = trimScriptText (remainder);
            break;
        case MixArguments::key:
        {
            std::uint16_t code = 0;
            if (rest.size() != 1 || ! KeyWheel::parse (rest[0], code))
                return usage();
            // The key's code travels as a double in the number array; a 16-bit integer fits in it
            // exactly.
            command.values[0] = code;
            break;
        }
        case MixArguments::choice:
        {
            if (rest.size() != 1)
                return usage();
            // The row's usage text doubles as the list of choices, and a choice's position in it
            // becomes switchValue. Reordering the words in the table therefore changes the numbers
            // the command carries. The added bars at both ends let the first and last words match
            // like those in the middle, and only as whole words.
            const std::string words = std::string ("|") + entry.usage + "|";
            const auto at = words.find ("|" + rest[0] + "|");
            // A word with a bar in it must be turned away separately: "wait|move" would otherwise
            // be found in the list as if it were one choice.
            if (rest[0].empty() || rest[0].find ('|') != std::string::npos || at == std::string::npos)
                return usage();
            // Counts the bars up to and including the one before the match, less one. For
            // "relative" in "|internal|relative|absolute|" the match is at 9, the first ten
            // characters hold two bars, and the result is 1.
            command.switchValue = static_cast<int> (std::count (words.begin(), words.begin() + static_cast<long> (at) + 1, '|')) - 1;
            break;
        }
        case MixArguments::onOff:
        case MixArguments::onOffToggle:
            if (rest.size() != 1)
                return usage();
            // Off is 0, on is 1 and toggle is 2. Toggle passes only for the kind that allows it,
            // so an on/off word answers it with its usage.
            if (rest[0] == "on")
                command.switchValue = 1;
            else if (rest[0] == "off")
                command.switchValue = 0;
            else if (rest[0] == "toggle" && entry.arguments == MixArguments::onOffToggle)
                command.switchValue = 2;
            else
                return usage();
            break;
    }
    // The form is right; whether the numbers are within the word's limits is for
    // checkDeckArguments to say.
    return {};
}

namespace
{
// The longest time a millisecond word takes (its samples fit an int).
constexpr double kLongestMs = 2147483647.0 / 44.1;

// True for negative whole numbers too, and for infinity, so the callers add their own bounds. NaN
// fails because it equals nothing.
bool whole (double value) { return value == std::floor (value); }
// The upper bound comes to about 48,695,774 ms, some 13.5 hours, at 44.1 samples per millisecond.
bool wholeMs (double ms) { return whole (ms) && ms >= 0.0 && ms <= kLongestMs; }
// The end must lie strictly after the start: 1000 to 2000 passes, 1000 to 1000 does not.
bool span (double inMs, double outMs) { return wholeMs (inMs) && wholeMs (outMs) && outMs > inMs; }
// Whether the value converts to script beats; the converted length is thrown away. Zero is refused
// before the conversion, so a word that allows zero has to admit it itself, as beatsearch does.
bool beats (double value)
{
    ScriptBeats length;
    return value > 0.0 && toScriptBeats (value, length);
}

// The scan speeds (times normal) a scan word takes: the speed's index, -1
// for another.
int scanSpeedIndex (double speed)
{
    // Exact comparison of doubles works because the speeds are small whole numbers. 10 gives index
    // 2, 0 gives index 0, and 15 gives -1.
    const double speeds[] = { 0, 5, 10, 20, 40, 60, 80, 120, 160 };
    const auto found = std::find (std::begin (speeds), std::end (speeds), speed);
    return found != std::end (speeds) ? static_cast<int> (found - std::begin (speeds)) : -1;
}

// One limit: the word it belongs to, the test its numbers must pass and the message when they do
// not. The test is a plain function pointer, so the lambdas in the table cannot capture anything.
struct Range
{
    const char* word;
    bool (*fits) (const MixCommand&);
    const char* problem;
};

// Shortens the rows below. The index is not checked, so a row should read only the values that its
// word's argument kind has stored, such as 0 and 1 for loop.
double v (const MixCommand& c, int i) { return c.values[i]; }

// The word in a row must be spelt as in kDeckWords, or the limit never applies. Each test states
// what is allowed, not what is forbidden, so a NaN fails in every row. In hotcueat the times are
// values 1 and 2 because the cue number comes first, and a negative end such as -1 passes since it
// stands for no loop.
const Range kRanges[] = {
    { "loadgrid", [] (const MixCommand& c) { return v (c, 0) >= 20.0 && v (c, 0) <= 999.0; },
      "loadgrid takes a tempo from 20 to 999 BPM" },
    { "syncpolicy", [] (const MixCommand& c) { return whole (v (c, 0)) && v (c, 0) >= 0.0 && v (c, 0) <= 2.0; },
      "syncpolicy takes 0 (beat sync), 1 (tempo only) or 2 (tempo, starts in phase)" },
    { "syncpos", [] (const MixCommand& c) { return wholeMs (v (c, 0)) && wholeMs (v (c, 1)); },
      "syncpos takes whole milliseconds MS MASTER_MS" },
    { "tempo", [] (const MixCommand& c) { return v (c, 0) >= -1.0 && v (c, 0) <= 1.0; },
      "tempo takes a ratio difference from -1 to 1" },
    { "seek", [] (const MixCommand& c) { return v (c, 0) >= 0.0 && v (c, 0) <= kLongestMs; }, "seek takes milliseconds from 0" },
    { "seekratio", [] (const MixCommand& c) { return v (c, 0) >= 0.0 && v (c, 0) <= 1.0; },
      "seekratio takes a ratio from 0 to 1" },
    { "keyshift", [] (const MixCommand& c) { return whole (v (c, 0)) && std::abs (v (c, 0)) <= 48.0; },
      "keyshift takes whole semitones" },
    { "scan", [] (const MixCommand& c) { return scanSpeedIndex (v (c, 0)) >= 0; },
      "scan takes a speed of 0, 5, 10, 20, 40, 60, 80, 120 or 160" },
    { "autocuelevel", [] (const MixCommand& c) { return whole (v (c, 0)) && v (c, 0) >= -120.0 && v (c, 0) <= 0.0; },
      "autocuelevel takes whole dB from -120 to 0" },
    { "loop", [] (const MixCommand& c) { return span (v (c, 0), v (c, 1)); }, "loop takes whole milliseconds IN_MS < OUT_MS" },
    { "loopmove", [] (const MixCommand& c) { return whole (v (c, 0)) && std::abs (v (c, 0)) <= 1000000.0; },
      "loopmove takes a whole number of loop lengths" },
    { "autoloop", [] (const MixCommand& c) { return beats (v (c, 0)); }, "autoloop takes beats above 0 in steps of 1/64" },
    { "slipbeatloop", [] (const MixCommand& c) { return beats (v (c, 0)); },
      "slipbeatloop takes beats above 0 in steps of 1/64" },
    { "qunit", [] (const MixCommand& c) { return beats (v (c, 0)); }, "qunit takes beats above 0 in steps of 1/64" },
    { "beatsearch", [] (const MixCommand& c) { return v (c, 0) == 0.0 || beats (v (c, 0)); },
      "beatsearch takes beats from 0 (0: 5 ms) in steps of 1/64" },
    { "hotcueat",
      [] (const MixCommand& c) { return wholeMs (v (c, 1)) && whole (v (c, 2)) && v (c, 2) <= kLongestMs; },
      "hotcueat takes whole milliseconds from 0 (OUT_MS < 0: no loop)" },
    { "censor", [] (const MixCommand& c) { return span (v (c, 0), v (c, 1)); },
      "censor takes whole milliseconds IN_MS < OUT_MS from 0" },
    { "slice", [] (const MixCommand& c) { return whole (v (c, 0)) && v (c, 0) >= 0.0 && v (c, 0) <= 7.0; },
      "slice takes a unit number from 0 to 7" },
};
} // namespace

// Holds a parsed command against the limits of its word and returns the message of the row it
// fails, or an empty string. "loop 2000 1000" parses as two numbers but is refused here, because
// its end is before its start. A word without a row in kRanges passes, so an empty answer says
// only that no limit in this table was broken.
std::string checkDeckArguments (const MixCommand& command)
{
    // Without an entry there is no word to look up, so a command that did not come from a table
    // passes.
    if (command.entry == nullptr)
        return {};
    // The names are compared by their characters, not by pointer, since the two tables hold
    // separate strings.
    for (const auto& range : kRanges)
        if (std::string (range.word) == command.entry->name && ! range.fits (command))
            return range.problem;
    return {};
}

// The help is made from the word table alone. Limits in kRanges do not appear in it by themselves,
// so a changed limit also needs its row's help text looked at.
std::string deckScriptHelp()
{
    return commandTableHelp ("Deck commands:\n", kDeckWords);
}

} // namespace vqxfrm
