/*
 * Sets up and loads the preview of one application playlist in its constructor, and posts that
 * playlist as the source when the start button is tapped.
 */
#include "AutomixTaglistViewController.h"

#include "AutomixMyMusicViewController.h"

namespace browser
{

AutomixTaglistViewController::AutomixTaglistViewController (db::TaglistInfoContainer info)
    : PageBaseViewController (std::make_shared<AutomixTaglistView>())
{
    constexpr int kPlaylistsTab = 6;
    // Copied before info is moved into the view below.
    title = info.name;
    auto& view = taglistView();
    view.tabType = kPlaylistsTab;
    view.tableType = 0;
    // The view needs its tab, table type and playlist before load runs.
    view.setTaglistInfo (std::move (info));
    view.createSubViews();
    view.load();
}

std::vector<std::shared_ptr<ui::View>> AutomixTaglistViewController::navigationRightButtonItems()
{
    return { createUIBarButtonItemWithTitle ("Automix_PlaylistSelected", [this] { onStartAutomix(); }) };
}

void AutomixTaglistViewController::onStartAutomix()
{
    juce::NamedValueSet info;
    info.set ("type", "Qamo");
    // The id is 0 when the view holds no playlist.
    info.set ("id", (juce::int64) (taglistView().taglistInfo ? taglistView().taglistInfo->taglistID : 0));
    info.set ("title", title);
    // Shares the other playlist previews' notification name, so one observer in the picker serves
    // them all.
    platform::NotificationCenter::defaultCenter().post (AutomixMyMusicViewController::kNotification, nullptr, info);
}

} // namespace browser
