#include "ControllerModel.h"

namespace djplay
{
bool isDeviceOfModel (const juce::String& deviceName, const juce::String& model)
{
    if (model.isEmpty())
        return false;
    const auto name = normalizeDeviceName (deviceName);
    return name == model || name.endsWith (" " + model);
}

const char* ControllerModel::mapClassName() const noexcept
{
    switch (kind)
    {
        case Kind::kzt410: return "MidiMapKZT410";
        case Kind::kztTiko4: return "MidiMapKZTTIKO4";
        case Kind::kztTiko3: return "MidiMapTIKO3";
        case Kind::plain: break;
    }
    return "MidiMap";
}

ControllerModel ControllerModel::forDevice (const juce::String& deviceName)
{
    const auto& facts = ModelMap::factsFor (deviceName);
    const auto bytesOf = [] (const juce::MemoryBlock& block) {
        return std::vector<std::uint8_t> (static_cast<const std::uint8_t*> (block.getData()),
                                          static_cast<const std::uint8_t*> (block.getData()) + block.getSize());
    };
    ControllerModel model;
    switch (facts.model)
    {
        case ModelMap::Model::kzt410: model.kind = Kind::kzt410; break;
        case ModelMap::Model::kztTiko4: model.kind = Kind::kztTiko4; break;
        case ModelMap::Model::kztTiko3: model.kind = Kind::kztTiko3; break;
        case ModelMap::Model::plain: return model;
    }
    model.keepAlive = bytesOf (facts.activate);
    model.dump = bytesOf (facts.dump);
    // The models with a keep-alive get their state dump only once announced.
    model.holdsDumpBack = ! model.keepAlive.empty();
    model.skipQueueAfterKeepAlive = facts.skipQueueAfterKeepAlive;
    model.keepAlivePeriodMs = facts.keepAlivePeriodMs;
    model.maxSysexPacketSize = facts.maxSysExPacketSize;
    return model;
}

} // namespace djplay
