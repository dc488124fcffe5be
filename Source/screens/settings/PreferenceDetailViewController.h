#pragma once

#include "PreferenceView.h"

#include "Source/Platform/UI/ViewController.h"

namespace settings
{

// A settings page in the settings menu's navigation: the page of one
// category, titled by the category's "CellTitle", rebuilt on every layout
// pass.
//
// Threads: the main thread only.
class PreferenceDetailViewController : public ui::ViewController
{
public:
    PreferenceDetailViewController() = default;

    juce::String categoryKey;
    std::shared_ptr<PreferenceView> currentView;
    // Where the page's rows push their pages (not owned; may be null).
    ui::NavigationController* navigationController = nullptr;

    // Sets the title, drops the current page view and adds a new one.
    void create();
    std::shared_ptr<PreferenceView> createSubViewCategoryName (const juce::String& key);
    // The page view's reload, after an audio route change.
    void reload();

protected:
    std::shared_ptr<ui::View> loadView() override;

private:
    class Host;
};

} // namespace settings
