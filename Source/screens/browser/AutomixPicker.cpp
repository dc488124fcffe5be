/*
 * Builds a picker page for the automix source list, wraps it in a navigation stack and presents
 * that from the list's controller. The source list reaches open through the hook that install
 * sets, so install has to run first. The page holds the list weakly, and the handler of a
 * confirmed choice ends by calling close.
 */
#include "AutomixPicker.h"

#include "AutomixAlbumViewController.h"
#include "AutomixPlaylistViewController.h"
#include "BrowseParams.h"

#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/screens/shell/AppFont.h"

namespace browser
{

void AutomixPicker::install()
{
    deck::AutoMixPlayListView::pickerOpener() = [] (deck::AutoMixPlayListView& list, int target) { open (list, target); };
}

std::shared_ptr<ui::NavigationController> AutomixPicker::open (deck::AutoMixPlayListView& list, int target)
{
    auto* owner = list.parentViewController();
    if (owner == nullptr || (target != 1 && target != 2))
        return nullptr;
    // shared_from_this requires the list to be owned by a shared_ptr already.
    const auto delegate = std::static_pointer_cast<deck::AutoMixPlayListView> (list.shared_from_this());
    std::shared_ptr<PageBaseViewController> page;
    if (target == 1)
    {
        auto playlists = std::make_shared<AutomixPlaylistViewController>();
        playlists->delegate = delegate;
        playlists->title = "PLAYLISTS";
        page = playlists;
    }
    else
    {
        auto albums = std::make_shared<AutomixAlbumViewController>();
        albums->delegate = delegate;
        albums->title = "ALBUMS";
        page = albums;
    }
    auto navigation = std::make_shared<ui::NavigationController> (page);
    // A plain back pointer, as the stack holds the page; close finds the stack through it.
    page->navigation = navigation.get();
    navigation->navigationBar->setBackgroundColour (juce::Colour (28, 28, 32));
    navigation->titleLabel->setTextColour (juce::Colours::white);
    navigation->titleLabel->setFont (shell::AppFont::fontWithFontID (1, BrowseParams::sharedInstance().scaledFontSize (17.0)));
    // createViews belongs to the concrete pages, not to the page pointer's type, hence the casts.
    if (auto* playlists = dynamic_cast<AutomixPlaylistViewController*> (page.get()))
        playlists->createViews();
    else if (auto* albums = dynamic_cast<AutomixAlbumViewController*> (page.get()))
        albums->createViews();
    owner->present (navigation, true);
    page->createAndAddRightButtonItems();
    return navigation;
}

void AutomixPicker::close (PageBaseViewController& page)
{
    if (page.navigation == nullptr)
        return;
    // The caller is still inside a notification posted by a page of this stack, so the dismissal
    // waits for a later turn of the queue. The weak pointer and the presenting check make it do
    // nothing if the stack has gone or was dismissed meanwhile.
    platform::MainQueue::dispatchAsync ([weak = page.navigation->weak_from_this()] {
        if (auto navigation = weak.lock(); navigation != nullptr && navigation->presentingViewController() != nullptr)
            navigation->dismiss (true);
    });
}

} // namespace browser
