/*
 * Carries out deck words by table: deckWord finds the word's entry by name, has the arguments
 * checked, gathers what a handler needs in a DeckCall and runs the handler. Handlers parse their
 * arguments again without looking at the parse results, so the check must come first. A handler
 * answers 0 for a refusal and may leave its reason in problem. deckWord turns that into text,
 * where an empty string means that the word was carried out.
 */
#include "EngineSession.h"

#include "Source/DJSystemFunction/Script/Words/DeckWords.h"
#include "Source/DJSystemFunction/Script/Words/MixScript.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/DJ/DjPlayer/IDjPlayerActiveCensor.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Core/ScanBehavior.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/KeyWheel.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/IDjPlayerSlicer.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"

#include <algorithm>
#include <iterator>

namespace vqxfrm
{

namespace
{
using Beats = IDjPlayerControl::Beats;

// One deck word carried out through a deck's UI player: on the deck as the
// UI player holds it, with the UI player's client, as the bridge's own deck
// operations are made. The deck's answer: 0 means it refused.
struct DeckCall
{
    // The player of the deck the command names; it supplies the client, the play state and the
    // slicer.
    djplay::UiPlayer& player;
    // Null when the bridge has no such player, so syncpos tests it before use.
    djplay::UiPlayer* other; // the other deck's
    IDjPlayerControl& deck;
    const MixCommand& command;
    // Refers to a string in deckWord. A handler writes here why it refused; left empty, the answer
    // is the general refusal.
    std::string& problem;

    IControlClient* client() const { return player.getClient(); }
    double value (int i) const { return command.values[i]; }
    // Cuts the fraction off toward zero: 2.9 gives 2 and -0.5 gives 0. Handlers for which that
    // matters look at value as well.
    int whole (int i) const { return static_cast<int> (command.values[i]); }
    int onOff() const { return command.switchValue; }
    bool playing() const
    {
        auto* state = player.getState();
        // Both bits must be set: a mode of 0x100 alone masks to 0x100, not 0x110, and counts as
        // not playing. A deck without a state is not playing either.
        return state != nullptr && (state->getPlayMode() & 0x110u) == 0x110u;
    }
    // A length the word checked already.
    Beats beats() const
    {
        // The starting value only fills the variable until toScriptBeats writes the real length.
        Beats length (0, 1);
        toScriptBeats (command.values[0], length);
        return length;
    }
    IDjPlayerSlicer* slicer() const
    {
        // The reason is recorded here, so the slicer handlers need only test for null and return
        // 0.
        if (player.getSlicer() == nullptr)
            problem = std::string ("the deck has no slicer for ") + command.entry->name;
        return player.getSlicer();
    }
};

// The hot cues a deck holds, numbered from 0: the screens' eight pads.
constexpr int kHotCues = 8;

// A hot cue word's number, when it is one.
bool hotCueNumber (DeckCall& c, int& number)
{
    // Comparing the number with the original value rejects fractions: 2.5 becomes 2 and no longer
    // matches. The test against 0.0 is needed too, as -0.5 would be cut to 0. Valid numbers run
    // from 0 to 7.
    number = c.whole (0);
    if (c.value (0) >= 0.0 && c.value (0) < kHotCues && c.value (0) == number)
        return true;
    c.problem = std::string (c.command.entry->name) + " takes a hot cue number from 0 to " + std::to_string (kHotCues - 1);
    return false;
}

// A hot cue word that names only the hot cue.
template <int (IDjPlayerControl::*call) (IControlClient*, int)>
int onHotCue (DeckCall& c)
{
    // The deck method is a template argument, so each use is a plain function that fits the
    // table's pointer type. A bad number returns 0 before the deck is called, with the reason
    // already in problem.
    int number = 0;
    return hotCueNumber (c, number) ? (c.deck.*call) (c.client(), number) : 0;
}

// Replaces the deck's active loops with the spans in the command's text, one list record for each
// span, and then switches them on.
int activeLoops (DeckCall& c)
{
    const auto spans = scriptWordsOf (c.command.text);
    const RefCountedObjExPtr<CuePointInfoList> list (new CuePointInfoList (static_cast<std::int32_t> (spans.size())));
    for (std::size_t i = 0; i < spans.size(); ++i)
    {
        // The answer of parseSpan is not looked at, which relies on the argument check in deckWord
        // having run.
        int inMs = 0, outMs = 0;
        parseSpan (spans[i], inMs, outMs);
        // Stand-alone loops, not hot cues.
        list->getRecord (static_cast<int> (i))->setInfo (-1, inMs, outMs);
    }
    // Without spans the empty list is still handed to the deck, but there is nothing to switch on,
    // so the answer to the first call stands. The same holds when the deck refuses the list.
    // Otherwise the word succeeds only if enabling does.
    const int set = c.deck.setPointsAsActiveLoop (c.client(), *list);
    return set == 0 || spans.empty() ? set : c.deck.enableActiveLoop (c.client(), 1);
}

// Collects all the lengths first and hands them over in one call, in the order they were written.
int loopBeats (DeckCall& c)
{
    std::vector<Beats> lengths;
    for (const auto& word : scriptWordsOf (c.command.text))
    {
        Beats length;
        parseBeatLength (word, length);
        lengths.push_back (length);
    }
    return c.deck.registValidAutoLoopBeats (c.client(), lengths);
}

int syncPosition (DeckCall& c)
{
    // The master is the other deck.
    auto* master = c.other != nullptr ? c.other->getDeck() : nullptr;
    // Covers both a missing player and a player that holds no deck.
    if (master == nullptr)
    {
        c.problem = "syncpos needs the other deck";
        return 0;
    }
    // The first number belongs to this deck's call argument before the master, the second to the
    // one after it; both lose any fraction.
    return c.deck.syncPlayPositionMsAt (c.client(), c.whole (0), master, c.whole (1));
}

// Serves two words: "censoring" switches the ranges on or off, "censor" adds one range. Without a
// censor object it returns 0 and gives no reason, so the general refusal is answered.
int censor (DeckCall& c)
{
    auto* ranges = c.deck.getActiveCensor();
    if (ranges == nullptr)
        return 0;
    // Wrapping the literal in std::string compares the texts; two plain char pointers would be
    // compared by address.
    if (c.command.entry->name == std::string ("censoring"))
    {
        ranges->setEnable (c.onOff() == 1);
        // This switch has no refusal to pass on, so the word counts as done.
        return 1;
    }
    if (ranges->addRange (c.whole (0), c.whole (1), nullptr, false))
        return 1;
    c.problem = "censor refused the range (shorter than the minimum span, overlapping another, or too many)";
    return 0;
}

// The deck words the command screen carries out; the others are djmix's.
const struct
{
    // Must equal what mixCommandName gives for the command, since deckWord looks the entry up by
    // this text.
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture anything; whatever they need
    // comes through the DeckCall.
    int (*call) (DeckCall&);
} kDeckCalls[] = {
    { "sync", [] (DeckCall& c) { return c.deck.setAsSyncSlave (c.onOff()); } },
    { "multibpm", [] (DeckCall& c) { return c.deck.enableMultiBpmSync (c.onOff()); } },
    { "syncpos", syncPosition },
    { "instantdouble", [] (DeckCall& c) { return c.deck.instantDouble (c.client(), nullptr); } },
    { "cue", [] (DeckCall& c) { return c.deck.backToCurrentCue (c.client()); } },
    { "cueplay", [] (DeckCall& c) { return c.deck.backToCurrentCueAndKeepPlaying (c.client()); } },
    { "seek", [] (DeckCall& c) { return c.deck.movePlayPositionMs (c.client(), c.whole (0), c.playing()); } },
    { "seekratio",
      [] (DeckCall& c) { return c.deck.movePlayPositionRatio (c.client(), static_cast<float> (c.value (0)), c.playing()); } },
    { "key",
      [] (DeckCall& c) {
          // The number in the word is a place on the key wheel and has to be turned into a key
          // code before the deck takes it.
          return c.deck.setOrientedKeyCode (c.client(), KeyWheel::toKeyCode (static_cast<std::uint16_t> (c.value (0))));
      } },
    { "scan",
      [] (DeckCall& c) { return c.deck.startScan (c.client(), c.onOff() == 1, scanParamForSpeed (c.value (0))); } },
    { "stopscan", [] (DeckCall& c) { return c.deck.stopScan (c.client()); } },
    { "mssearch", [] (DeckCall& c) { return c.deck.msSearch (c.client(), c.onOff() == 1); } },
    { "autocue", [] (DeckCall& c) { return c.deck.enableAutoCue (c.client(), c.onOff()); } },
    { "autocuelevel", [] (DeckCall& c) { return c.deck.setAutoCueLevel (c.whole (0)); } },
    { "loop",
      [] (DeckCall& c) {
          // The play head jumps into the new loop at its in point.
          return c.deck.setPointsAsCurrentLoop (c.client(), c.whole (0), c.whole (1), false, Beats (0, 1));
      } },
    { "reloop", [] (DeckCall& c) { return c.deck.reloop (c.client()); } },
    { "exitloop", [] (DeckCall& c) { return c.deck.exitLoop (c.client(), true); } },
    { "loopcut", [] (DeckCall& c) { return c.deck.loopCut (c.client(), false); } },
    { "loopdouble", [] (DeckCall& c) { return c.deck.loopDouble (c.client(), false); } },
    { "loopmove", [] (DeckCall& c) { return c.deck.loopMove (c.client(), c.whole (0), 0); } },
    { "beatsearch",
      [] (DeckCall& c) { return c.deck.beatSearch (c.client(), c.onOff() == 1, c.beats(), c.playing(), false); } },
    { "autoloop", [] (DeckCall& c) { return c.deck.autoBeatLoop (c.client(), 1, c.beats(), false, false); } },
    { "slipbeatloop", [] (DeckCall& c) { return c.deck.instantSlipLoop (c.client(), c.beats(), false); } },
    { "loopbeats", loopBeats },
    { "activeloops", activeLoops },
    { "censor", censor },
    { "censoring", censor },
    { "hotcue",
      [] (DeckCall& c) {
          // onHotCue does not fit here because launchHotCue takes two more arguments, but the
          // number is checked in the same way.
          int number = 0;
          return hotCueNumber (c, number) ? c.deck.launchHotCue (c.client(), number, false, IDjPlayerControl::kNoKeyChange) : 0;
      } },
    { "stophotcue", onHotCue<&IDjPlayerControl::stopHotCue> },
    { "rechotcue", onHotCue<&IDjPlayerControl::recHotCue> },
    { "delhotcue", onHotCue<&IDjPlayerControl::deleteHotCue> },
    { "hotcueat",
      [] (DeckCall& c) {
          int number = 0;
          // A negative out point becomes exactly -1, so -20 and -0.5 both give -1; cutting the
          // fraction alone would turn -0.5 into 0, a real position. An out point of 2500 is passed
          // on unchanged.
          const int outMs = c.value (2) < 0.0 ? -1 : c.whole (2);
          return hotCueNumber (c, number) ? c.deck.recPointsAsHotCue (c.client(), number, c.whole (1), outMs, Beats (0, 1)) : 0;
      } },
    { "tempo", [] (DeckCall& c) { return c.deck.setBaseTempoRatio (c.client(), static_cast<float> (c.value (0))); } },
    { "mastertempo", [] (DeckCall& c) { return c.deck.enableMasterTempo (c.onOff()); } },
    { "bend", [] (DeckCall& c) { return c.deck.setBendDiff (c.client(), static_cast<float> (c.value (0))); } },
    { "slope", [] (DeckCall& c) { return c.deck.setBendSlope (c.client(), static_cast<float> (c.value (0)), false); } },
    { "scratch", [] (DeckCall& c) { return c.deck.scratch (c.client(), true, static_cast<float> (c.value (0)), true); } },
    { "stopscratch", [] (DeckCall& c) { return c.deck.stopScratch (c.client(), true); } },
    { "vinylrates",
      [] (DeckCall& c) {
          return c.deck.adjustVinylSpeed (static_cast<float> (c.value (0)), static_cast<float> (c.value (1)));
      } },
    { "vinyl", [] (DeckCall& c) { return c.deck.enableVinyl (c.onOff()); } },
    { "slip", [] (DeckCall& c) { return c.deck.enableSlip (c.onOff()); } },
    { "reverse", [] (DeckCall& c) { return c.deck.changePlayDirection (c.client(), false, false); } },
    { "forward", [] (DeckCall& c) { return c.deck.changePlayDirection (c.client(), true, false); } },
    { "slipreverse", [] (DeckCall& c) { return c.deck.changePlayDirection (c.client(), false, true); } },
    { "quantize", [] (DeckCall& c) { return c.deck.enableQuantize (c.onOff()); } },
    // wait is the first word, move the second.
    { "qmode", [] (DeckCall& c) { return c.deck.setQuantizeMode (c.onOff() == 0 ? 1 : 0, false); } },
    { "qunit",
      [] (DeckCall& c) {
          // Every target takes the unit; the waiting mode stays as it is.
          int answer = 1;
          // Goes through targets 0 to 3 and stops at the first refusal, which becomes the word's
          // answer; targets set before it keep the new unit.
          for (int target = 0; target < 4 && answer != 0; ++target)
              answer = c.deck.setQuantizeUnit (target, c.beats(), false);
          return answer;
      } },
    { "slicer", [] (DeckCall& c) { return c.slicer() != nullptr && c.slicer()->activate (c.onOff() == 1) ? 1 : 0; } },
    { "slice", [] (DeckCall& c) { return c.slicer() != nullptr && c.slicer()->selectUnit (c.whole (0)) ? 1 : 0; } },
    { "release", [] (DeckCall& c) { return c.slicer() != nullptr && c.slicer()->selectUnit (-1) ? 1 : 0; } },
    { "slicermode",
      [] (DeckCall& c) {
          // Choosing the mode needs no slicer, so the null test can wait for the next line.
          const auto mode = c.onOff() == 0 ? IDjPlayerSlicer::DomainLoop : IDjPlayerSlicer::DomainFollow;
          return c.slicer() != nullptr && c.slicer()->setMode (mode) ? 1 : 0;
      } },
};
} // namespace

// Returns an empty string on success and otherwise the text of the problem. player must be the one
// of command.deck, because the other deck is worked out from that number.
std::string EngineSession::deckWord (const MixCommand& command, djplay::UiPlayer& player)
{
    const std::string name = mixCommandName (command);
    const auto found = std::find_if (std::begin (kDeckCalls), std::end (kDeckCalls),
                                     [&] (const auto& call) { return name == call.name; });
    // A name missing from the table is answered before its arguments are checked, so the user
    // learns first that the word belongs elsewhere.
    if (found == std::end (kDeckCalls))
        return "\"" + name + "\" is a djmix word (run the script with djmix)";
    if (auto problem = checkDeckArguments (command); ! problem.empty())
        return problem;
    // Tested before the DeckCall is built, as that holds the deck by reference and cannot stand
    // for none.
    auto* deck = player.getDeck();
    if (deck == nullptr)
        return "the deck cannot take commands";
    std::string problem;
    // The other deck is 1 for deck 0, and 0 otherwise. call refers to problem, so the string has
    // to be declared before it.
    DeckCall call { player, bridge->getPlayer (command.deck == 0 ? 1 : 0), *deck, command, problem };
    if (found->call (call) != 0)
        return {};
    // A handler's own reason wins; the general text serves when the deck just answered 0.
    return problem.empty() ? "the deck refused " + name : problem;
}

} // namespace vqxfrm
