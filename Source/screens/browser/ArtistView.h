#pragma once

#include "ListPageView.h"

namespace browser
{

// ARTISTS: the music folder's artists in sections of their initial letter
// ("#" for an empty name or one that starts with anything but A to Z,
// last); a tap opens the artist's tracks in a track page titled with the
// name.
//
// Threads: the main thread.
class ArtistView : public ListPageView
{
public:
    ArtistView() { tableType = 3; }

    void createSubViews() override;
    void load() override;
    // Pushes the track page of the row's collection (given this page's tab
    // type, table type 1 and the row's id, titled with its name).
    void selectRowAtIndexPath (ui::TableView::IndexPath path) override;
    juce::String typeName() const override { return "ArtistView"; }

protected:
    // Whether the page lists albums (sectioned by title), and its
    // collections.
    virtual bool byAlbum() const { return false; }
    std::vector<db::BrowserItem> collections();
    virtual juce::String cellIdentifier() const { return "ListCell"; }
    bool showsSectionIndex() const override { return true; }

    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
};

} // namespace browser
