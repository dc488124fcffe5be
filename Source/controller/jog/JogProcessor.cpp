/*
 * Puts a deck's jog chain behind a named device unit: text keys become calls on the chain, while
 * counts and touches skip the key lookup. The constructor registers the unit and then replays
 * stored values through the same setProperty that live properties use, so both take one path.
 */
#include "JogProcessor.h"

#include "Source/controller/DeviceEventKeys.h"
#include "Source/controller/DeviceManager.h"

namespace djplay
{

JogProcessor::JogProcessor (int deckNumber, const juce::String& processorName,
                            std::unique_ptr<DjController::JogChain> c)
    : DeviceUnit (deckNumber, processorName, (ConnectSystem*) nullptr), chain (std::move (c))
{
    using namespace DeviceEventKeys;
    auto& registry = DeviceManager::getInstance();
    // The chain is already in place from the initialiser list, so a property delivered from here
    // on finds it.
    registerWith (registry);
    const int deck = getDeviceNumber();
    const auto& name = getName();
    DeviceVariant value;
    if (registry.getLastProperty (deck, name, Rpm.toString(), value))
        setProperty (Rpm.toString(), value);
    // Only a stored bool is replayed; a value of another type leaves the chain's setting alone.
    if (registry.getLastProperty (deck, name, jogSampler.toString(), value) && value.getType() == DeviceVariant::kBool)
        setProperty (jogSampler.toString(), value);
}

JogProcessor::~JogProcessor()
{
    // Runs before the chain member is destroyed, so no property reaches a chain that is going
    // away.
    unregister();
}

void JogProcessor::setProperty (int, const juce::String&, const juce::String& key, const DeviceVariant& value)
{
    setProperty (key, value);
}

bool JogProcessor::setProperty (const juce::String& key, const DeviceVariant& value)
{
    using namespace DeviceEventKeys;
    if (key == CountPerRotate.toString())
        chain->setCountPerRotate (value.asInt());
    else if (key == BendRatio.toString())
        chain->setBendRatio (value.asInt());
    else if (key == Vinyl.toString())
        chain->setVinyl (value.asBool());
    else if (key == Rpm.toString())
        chain->setRpm (value.asInt());
    else if (key == loopAdjust.toString())
        chain->setLoopAdjust (value.asBool());
    else if (key == jogSampler.toString())
        chain->setJogSampler (value.asBool());
    else
        return false;
    return true;
}

void JogProcessor::setBendRatio (double ratio)
{
    chain->setBendRatio (ratio);
}

} // namespace djplay
