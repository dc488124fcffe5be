#pragma once

#include "AutoMixManager.h"

#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/TableView.h"

#include <functional>
#include <memory>

namespace deck
{

// Told when a row of the automix source list was chosen (the settings
// sheet reloads its own table).
class AutoMixPlayListViewDelegate
{
public:
    virtual ~AutoMixPlayListViewDelegate() = default;
    virtual void didSelectRow() {}
};

// The automix source list of the settings sheet: one section of one row per
// target (all tracks, playlist, album), the current target with a check
// mark and, for a playlist or album, the source's name beside it. All
// tracks applies at once; a playlist or an album applies when the
// browser's automix picker confirms one (onPlaylistSelected,
// onAlbumSelected).
//
// Threads: the main thread only.
class AutoMixPlayListView : public ui::View, private ui::TableView::DataSource
{
public:
    static constexpr double kRowHeight = 55.0;

    // A row: the target's label, and the source's name beside it.
    class Cell : public ui::TableViewCell
    {
    public:
        Cell();
        std::shared_ptr<ui::Label> nameLabel;
    };

    AutoMixPlayListView (ui::Rect frame, AutoMixPlayListViewDelegate* delegate,
                         AutoMixManager& manager = AutoMixManager::sharedManager());

    AutoMixPlayListViewDelegate* delegate = nullptr; // not owned
    std::shared_ptr<ui::TableView> tableView;
    // The source setting's menu item: its value list gives the rows.
    AutoMixManager::MenuItem data;

    bool isSelected (int section);
    // The source's name for a playlist or album target, else empty.
    static juce::String getPlayListName (AutoMixManager& manager);

    // The browser's pickers confirm a list: a playlist of the section
    // (0 tag list, 1 music library, 2 Beatport, 3 SoundCloud), or an album
    // (its title is not needed).
    void onPlaylistSelected (int section, std::int64_t playlistId);
    void onAlbumSelected (std::int64_t albumId, const juce::String& title);

    // Opens the browser's picker of a playlist (target 1) or an album (2)
    // over this list (the browser installs it; unset: nothing opens).
    static std::function<void (AutoMixPlayListView& list, int target)>& pickerOpener();

    void layoutSubviews() override;
    juce::String typeName() const override { return "AutoMixPlayListView"; }

private:
    void createAndAddTableView();
    int numberOfSections (ui::TableView&) override;
    int numberOfRows (ui::TableView&, int) override { return 1; }
    double heightForRow (ui::TableView&, ui::TableView::IndexPath) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, ui::TableView::IndexPath path) override;
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override;

    AutoMixManager& manager;
};

} // namespace deck
