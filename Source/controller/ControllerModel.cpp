#include "ControllerModel.h"

namespace djplay
{
namespace
{
constexpr const char* kKzt410 = "KZT-410";
constexpr std::uint8_t kMakerId[] = { 0x00, 0x4B, 0x5A };
constexpr std::uint8_t kCompactMakerId[] = { 0x00, 0x4B, 0x5B };
constexpr std::uint8_t kCommandActivate = 0x50, kCommandDump = 0x03;
} // namespace

juce::String normalizeDeviceName (const juce::String& name)
{
    const int at = name.indexOf (kKzt410);
    return at < 0 ? name : name.substring (0, at + (int) std::strlen (kKzt410));
}

bool isDeviceOfModel (const juce::String& deviceName, const juce::String& model)
{
    if (model.isEmpty())
        return false;
    const auto name = normalizeDeviceName (deviceName);
    return name == model || name.endsWith (" " + model);
}

std::vector<std::uint8_t> ControllerModel::sysex (Kind kind, std::uint8_t command, std::uint8_t data)
{
    const std::uint8_t model[2] = { kind == Kind::kzt410 ? std::uint8_t { 0x04 } : std::uint8_t { 0x01 },
                                    kind == Kind::kzt410 ? std::uint8_t { 0x10 } : std::uint8_t { 0x04 } };
    return { 0xF0, kMakerId[0], kMakerId[1], kMakerId[2], 0x00, 0x00, model[0], model[1], 0x00, command, data, 0xF7 };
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
    const auto name = normalizeDeviceName (deviceName);
    ControllerModel model;
    if (name.equalsIgnoreCase ("BRENMAR KZT-Tiko3"))
    {
        model.kind = Kind::kztTiko3;
        model.dump = { 0xF0, kCompactMakerId[0], kCompactMakerId[1], kCompactMakerId[2], kCommandDump, 0x01, 0xF7 };
        return model;
    }
    if (name.equalsIgnoreCase ("KZT-Tiko4"))
        model.kind = Kind::kztTiko4;
    else if (name.equalsIgnoreCase (kKzt410))
    {
        model.kind = Kind::kzt410;
        model.keepAlivePeriodMs = 250;
    }
    else
        return model;
    model.keepAlive = sysex (model.kind, kCommandActivate, 0x01);
    model.dump = sysex (model.kind, kCommandDump, 0x01);
    model.holdsDumpBack = true;
    model.skipQueueAfterKeepAlive = true;
    model.maxSysexPacketSize = 48;
    return model;
}

} // namespace djplay
