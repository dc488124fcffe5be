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
    // The deck screen's state poll publishes many times a second: the log
    // has a line when the information changes, not one for each call.
    const bool changed = newInfo != info;
    info = newInfo;
    if (! changed)
        return;
    juce::String line = "now playing:";
    for (const auto& entry : info)
        line << " " << entry.name.toString() << "="
             << (entry.value.isObject() ? juce::String ("(artwork)") : entry.value.toString());
    juce::Logger::writeToLog (line);
}

} // namespace platform
