#include "NowPlayingInfoCenter.h"

namespace platform
{

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter()
{
    static NowPlayingInfoCenter centre;
    return centre;
}

void NowPlayingInfoCenter::setNowPlayingInfo (const juce::NamedValueSet& newInfo)
{
    info = newInfo;
    juce::String line = "now playing:";
    for (const auto& entry : info)
        line << " " << entry.name.toString() << "="
             << (entry.value.isObject() ? juce::String ("(artwork)") : entry.value.toString());
    juce::Logger::writeToLog (line);
}

} // namespace platform
