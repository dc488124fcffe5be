#pragma once

#include "Source/Platform/Foundation/NotificationCenter.h"

#include <juce_core/juce_core.h>

namespace ui
{
class View;
}

namespace deck
{

class JogMainViewController;

// Each deck's colour effect, one of five (0 filter, 1 jet, 2 crush, 3
// noise, 4 pitch; the index is the engine's colour-effect number): the
// deck's CFX button opens the choice, whose answer comes back as the
// notification "updateCfxBtn" (user info "deck" 1 or 2, "title" the index);
// the answer selects the effect on the deck's colour-effect component,
// names it on the deck's strip and is stored under DECK1_XY_CFX /
// DECK2_XY_CFX. Other screens apply an effect without storing it
// (chgCfxFromOther).
//
// Threads: the main thread only.
class DeckCfxFunction
{
public:
    static constexpr int kEffectCount = 5;

    explicit DeckCfxFunction (JogMainViewController& screen);
    ~DeckCfxFunction();

    // Opens the choice for the deck of the button's tag (1, else 2): the XY
    // effect chooser's list of the five effects, titled "CFX".
    void btnChangeCfxDidPush (const ui::View& sender);
    void updateCfxBtn (const platform::Notification& notification);
    // Applies effect `index` to deck `deck` (1; any other number deck 2)
    // without storing it; an index outside 0..4 changes nothing.
    void chgCfx (int index, int deck);
    void chgCfxFromOther (int index, int deck) { chgCfx (index, deck); }

    // The localisation key of an effect and its text (empty outside 0..4).
    static juce::String nameKey (int index);
    static juce::String localizedName (int index);

private:
    JogMainViewController& jmvc;
};

} // namespace deck
