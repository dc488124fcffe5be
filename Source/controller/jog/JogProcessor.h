#pragma once

#include "JogChain.h"

#include "Source/controller/DeviceUnit.h"

#include <memory>

namespace djplay
{

// A deck's jog processor chain as the bridge addresses it: a unit registered
// as "@JogScratch" or "@JogSearch" on decks 1 to 4. The bridge's components
// of that name send the jog settings as properties through its connector;
// the processor turns six keys into chain operations. Jog counts and touches from the controller's input thread go
// straight to the chain.
//
// Threads: construction, destruction and setProperty on the message thread
// (the chain takes the settings at its deck's next audio block); jogCount
// and jogTouch on the controller's input thread. It is registered only while
// whole: a component's property from another thread never meets it half
// made or half destroyed.
class JogProcessor final : public DeviceUnit
{
public:
    // Takes the chain; picks up the "Rpm" and "jogSampler" (a bool) the
    // bridge sent to this deck and name before the processor existed.
    JogProcessor (int deck, const juce::String& name, std::unique_ptr<DjController::JogChain> chain);
    ~JogProcessor() override;

    DjController::JogChain& getChain() noexcept { return *chain; }

    // "CountPerRotate", "BendRatio", "Vinyl", "Rpm", "loopAdjust",
    // "jogSampler" (exact case); other keys are ignored. False for those.
    bool setProperty (const juce::String& key, const DeviceVariant& value);
    // A property a component of this deck and name sent.
    void setProperty (int deck, const juce::String& name, const juce::String& key, const DeviceVariant& value) override;
    // "BendRatio" as a fraction (the variant carries whole numbers).
    void setBendRatio (double ratio);

    void jogCount (double count, double timeMs) { chain->process (count, timeMs); }
    void jogTouch (bool touched, double timeMs) { chain->setTouch (touched, timeMs); }

private:
    const std::unique_ptr<DjController::JogChain> chain;
};

} // namespace djplay
