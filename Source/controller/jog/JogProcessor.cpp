#include "JogProcessor.h"

#include "Source/controller/DeviceEventKeys.h"
#include "Source/controller/DeviceManager.h"

namespace djplay
{

JogProcessor::JogProcessor (int deckNumber, const juce::String& processorName,
                            std::unique_ptr<DjController::JogChain> c)
    : deck (deckNumber), name (processorName), chain (std::move (c))
{
    using namespace DeviceEventKeys;
    auto& registry = DeviceManager::getInstance();
    int value = 0, type = 0;
    if (registry.getLastProperty (deck, name + "." + Rpm.toString(), value, type))
        setProperty (Rpm.toString(), { type, value });
    if (registry.getLastProperty (deck, name + "." + jogSampler.toString(), value, type) && type == DeviceVariant::kBool)
        setProperty (jogSampler.toString(), { type, value });
}

JogProcessor::~JogProcessor() = default;

bool JogProcessor::setProperty (const juce::String& key, DeviceVariant value)
{
    using namespace DeviceEventKeys;
    if (key == CountPerRotate.toString())
        chain->setCountPerRotate (value.value);
    else if (key == BendRatio.toString())
        chain->setBendRatio (value.value);
    else if (key == Vinyl.toString())
        chain->setVinyl (value.value != 0);
    else if (key == Rpm.toString())
        chain->setRpm (value.value);
    else if (key == loopAdjust.toString())
        chain->setLoopAdjust (value.value != 0);
    else if (key == jogSampler.toString())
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
