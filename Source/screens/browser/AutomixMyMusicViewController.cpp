/*
 * Puts the start button on a playlist preview and, when tapped, posts the list's group, id and
 * title to whoever observes kNotification.
 */
#include "AutomixMyMusicViewController.h"

namespace browser
{

std::vector<std::shared_ptr<ui::View>> AutomixMyMusicViewController::navigationRightButtonItems()
{
    return { createUIBarButtonItemWithTitle ("Automix_PlaylistSelected", [this] { onStartAutomix(); }) };
}

void AutomixMyMusicViewController::onStartAutomix()
{
    juce::NamedValueSet info;
    // A virtual call, so a streaming subclass changes the section the picker derives from it.
    info.set ("type", groupText());
    info.set ("id", (juce::int64) trackView().persistentID);
    info.set ("title", title);
    platform::NotificationCenter::defaultCenter().post (kNotification, nullptr, info);
}

} // namespace browser
