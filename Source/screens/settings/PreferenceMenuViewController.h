#pragma once

#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/ViewController.h"

namespace ui
{
class NavigationController;
}

namespace settings
{

// The first page of the settings: one row per settings category (with the
// "Controller" row while a controller that has one is connected) and the
// version below. A row opens its category's page; the menu follows
// controller connections and audio-route changes. Its end is announced with
// "PreferenceNotificationWillDealloc".
//
// Threads: the main thread only.
class PreferenceMenuViewController : public ui::ViewController, private ui::TableView::DataSource
{
public:
    PreferenceMenuViewController();
    ~PreferenceMenuViewController() override;

    // The menu, titled, in its navigation controller with its Done button:
    // what the header's settings button presents.
    static std::shared_ptr<ui::NavigationController> makeSettingsMenu();

    std::shared_ptr<ui::TableView> tableView;
    bool withConnected = false;
    // The navigation the menu is the root of (not owned; may be null).
    ui::NavigationController* navigationController = nullptr;

    juce::StringArray categories() const;
    // The row of `row`'s category was chosen.
    void selectRow (int row);
    // Refreshes the model's controller pages and withConnected; reloads.
    void reload();
    // The Audio page in the stack reloads (after a route change).
    void reloadAudioPageIfNeed();
    // A Controller page in the stack: back to the menu 0.5 s later.
    void popToRootViewControllerInNeed();
    void onClose();
    // "Qamo Version %@" with the application's version.
    static juce::String versionText();

protected:
    std::shared_ptr<ui::View> loadView() override;

private:
    static bool compactControllerConnected();
    int numberOfRows (ui::TableView&, int) override { return categories().size(); }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView&, int) override { return 33.0; }
    double heightForFooter (ui::TableView&, int) override { return 30.0; }
    std::shared_ptr<ui::View> viewForFooter (ui::TableView& table, int section) override;
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override { selectRow (path.row); }

    int popCall = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace settings
