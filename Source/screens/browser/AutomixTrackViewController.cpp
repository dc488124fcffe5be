/*
 * Puts the start button on an album preview and, when tapped, posts the album's id and title under
 * the album notification's own name.
 */
#include "AutomixTrackViewController.h"

namespace browser
{

std::vector<std::shared_ptr<ui::View>> AutomixTrackViewController::navigationRightButtonItems()
{
    return { createUIBarButtonItemWithTitle ("Automix_PlaylistSelected", [this] { onStartAutomix(); }) };
}

void AutomixTrackViewController::onStartAutomix()
{
    juce::NamedValueSet info;
    info.set ("type", "Album");
    // The view's persistentID serves as the album's id.
    info.set ("id", (juce::int64) trackView().persistentID);
    info.set ("title", title);
    platform::NotificationCenter::defaultCenter().post (kNotification, nullptr, info);
}

} // namespace browser
