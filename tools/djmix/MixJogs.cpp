/*
 * Carries out a script's jog commands on one jog chain per deck. apply builds a chain, passes
 * touches, pauses and settings straight to it, or queues a train of counts. beforeBlock has to run
 * ahead of each block: it moves the manual jog clock to the block's start and sends the counts
 * that have come due. Clock and event times carry the same kClockOriginMs offset, so they stay
 * comparable.
 */
#include "MixJogs.h"

#include "MixRenderer.h"

#include "Source/DJSystemFunction/Script/Words/JogWords.h"
#include "Source/DJSystemFunction/Script/Words/MixCommand.h"

#include "Source/controller/jog/JogClock.h"
#include "Source/controller/jog/JogProcessor.h"
#include "Source/controller/jog/PlayerJogDeck.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr int kCountsPerRotation = 420;
} // namespace

//==============================================================================
MixJogs::MixJogs (MixRenderer& renderer)
{
    for (int i = 0; i < MixRenderer::kDecks; ++i)
        decks.push_back (std::make_unique<DjController::PlayerJogDeck> (renderer.getDeck (i).getControl()));
    chains.resize (decks.size());
    // The clock goes manual before the deck list is installed and before apply can build a chain,
    // so no chain here starts on system time.
    DjController::JogClock::setManualMs (kClockOriginMs);
    setInstance (this);
}

MixJogs::~MixJogs()
{
    // The chains go first, while the deck list is still installed and the decks still exist.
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
        // Counts still queued were meant for the old chain; left in place, they would reach the
        // new one.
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
        // Without a repeat interval the train ends at its own start time, which makes it a single
        // count.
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
    // Each count is stamped with its own due time, not the block's start. A train from 0 every 10
    // until 25, with blocks starting at 0, 11.6 and 23.2, sends 0, 10 and 20; its next time, 30,
    // lies past the end, so the train is erased below. A single count is pushed past its end the
    // same way.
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
