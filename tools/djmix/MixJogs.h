#pragma once

#include "Source/controller/jog/JogDeck.h"

#include <memory>
#include <string>
#include <vector>

namespace djplay
{
class JogProcessor;
}

namespace vqxfrm
{

class MixRenderer;
struct MixCommand;

// The jog words of a deck target (Source/DJSystemFunction/Script/Words/JogWords.h) carried out:
// the chains run on the decks' own audio blocks, as a controller's do; the
// jog clock follows the rendered audio.

// The decks' jog chains during a run: the engine's deck list for the chains
// (installed while it lives), the chains, and the counts still to come.
//
// Threads: the rendering thread, between blocks.
class MixJogs : public DjController::JogDeckList
{
public:
    // Jog time is this much ahead of script time (so no jog time is 0).
    static constexpr double kClockOriginMs = 1000000.0;

    explicit MixJogs (MixRenderer& renderer);
    ~MixJogs() override;

    bool apply (const MixCommand& command, std::string& error);
    // Sets the jog clock to the block's start and sends the counts due by
    // then to their chains.
    void beforeBlock (double startMs);

    int getDeckCount() const override { return (int) decks.size(); }
    DjController::JogDeck* getDeck (int index) const override;

private:
    struct Train
    {
        int deck = 0;
        double count = 0.0, everyMs = 0.0, untilMs = 0.0, nextMs = 0.0;
    };

    std::vector<std::unique_ptr<DjController::JogDeck>> decks;
    std::vector<std::unique_ptr<djplay::JogProcessor>> chains; // one per deck, or null
    std::vector<Train> trains;
};

} // namespace vqxfrm
