#include "JogProcessor.h"

#include "Source/controller/DeviceManager.h"

namespace djplay
{

JogProcessor::JogProcessor (int deckNumber, const juce::String& processorName,
                            std::unique_ptr<DjController::JogChain> c)
    : deck (deckNumber), name (processorName), chain (std::move (c))
{
    auto& registry = DeviceManager::getInstance();
    int value = 0, type = 0;
    if (registry.getLastProperty (deck, name + ".Rpm", value, type))
        setProperty ("Rpm", { type, value });
    if (registry.getLastProperty (deck, name + ".jogSampler", value, type) && type == DeviceVariant::kBool)
        setProperty ("jogSampler", { type, value });
}

JogProcessor::~JogProcessor() = default;

bool JogProcessor::setProperty (const juce::String& key, DeviceVariant value)
{
    if (key == "CountPerRotate")
        chain->setCountPerRotate (value.value);
    else if (key == "BendRatio")
        chain->setBendRatio (value.value);
    else if (key == "Vinyl")
        chain->setVinyl (value.value != 0);
    else if (key == "Rpm")
        chain->setRpm (value.value);
    else if (key == "loopAdjust")
        chain->setLoopAdjust (value.value != 0);
    else if (key == "jogSampler")
        chain->setJogSampler (value.value != 0);
    else
        return false;
    return true;
}

void JogProcessor::setBendRatio (double ratio)
{
    chain->setBendRatio (ratio);
}

} // namespace djplay
