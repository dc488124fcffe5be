/*
 * Builds the functions that deliver library change notifications and the values sent with them.
 */
#include "LibraryNotifier.h"

#include "LibraryTables.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

namespace db
{

NotificationPoster LibraryNotifier::mainThreadPoster()
{
    return [] (const juce::String& name, const juce::NamedValueSet& userInfo)
    {
        // Both arguments are captured by value, because the caller's references may be gone when
        // the main thread runs this.
        platform::MainQueue::dispatchAsync ([name, userInfo]
                                            { platform::NotificationCenter::defaultCenter().post (name, nullptr, userInfo); });
    };
}

NotificationPoster LibraryNotifier::silentPoster()
{
    return [] (const juce::String&, const juce::NamedValueSet&) {};
}

juce::NamedValueSet LibraryNotifier::userInfoFor (const juce::String& name, const LBDBData* data)
{
    juce::NamedValueSet info;
    if (data == nullptr)
        return info;
    if (name == kNotificationTaglist)
    {
        info.set ("nameID", (juce::int64) data->nameID);
        return info;
    }
    info.set ("uniqueID", (juce::int64) data->uniqueIDValue());
    // The 16-bit cast drops the higher bits: 65538 is sent as 2.
    info.set ("audioType", (int) (std::uint16_t) data->audioType);
    return info;
}

} // namespace db
