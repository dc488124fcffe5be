#include "EngineSession.h"

#include "EngineSessionWords.h"

namespace vqxfrm
{

std::string EngineSession::virtualControllerWord (const std::vector<std::string>& words)
{
    pending.atOnce = true;
    if (words.size() == 2 && words[1] == "unplug")
    {
        virtualController.reset();
        return ok ("unplugged");
    }
    if (words.size() >= 3 && words[1] == "send")
    {
        if (virtualController == nullptr)
            return error ("no virtual controller: vctl NAME first");
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 2; i < words.size(); ++i)
        {
            const auto text = juce::String (words[i]);
            if (text.isEmpty() || text.length() > 2 || ! text.containsOnly ("0123456789abcdefABCDEF"))
                return error ("not a hexadecimal byte: " + words[i]);
            bytes.push_back ((std::uint8_t) text.getHexValue32());
        }
        virtualController->play (bytes);
        return ok ("sent " + std::to_string (bytes.size()) + " bytes");
    }
    if (words.size() < 2 || words[1] == "send")
        return error ("usage: vctl NAME | vctl send HEX... | vctl unplug");
    juce::String name;
    for (std::size_t i = 1; i < words.size(); ++i)
        name << (i > 1 ? " " : "") << juce::String::fromUTF8 (words[i].c_str());
    virtualController.reset();
    virtualController = platform::MidiBackend::get().makeVirtualDevice (name);
    if (virtualController == nullptr)
        return error ("the MIDI back-end cannot make a virtual controller");
    return ok ("plugged " + name.toStdString() + " (" + platform::MidiBackend::get().getKind().toStdString() + ")");
}

} // namespace vqxfrm
