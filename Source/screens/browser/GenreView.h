#pragma once

#include "ListPageView.h"

namespace browser
{

// GENRE: Beatport's genres in one section "MUSIC" whose header is hidden;
// a tap opens the genre's tracks in a track page. The list comes from the
// streaming facade's cache; with nothing cached the page asks for it once
// and the indicator turns until the genre list (or its failure) arrives.
// Without a log-in the page sends the user back ("BrowseNotificationRestore").
//
// Threads: the main thread; a failure reported on the facade's queue
// thread moves there.
class GenreView : public ListPageView
{
public:
    GenreView() { tableType = 7; }

    // 1 Beatport here, 0 SoundCloud on the charts page.
    virtual int serviceID() const { return 1; }
    virtual bool showsHeaders() const { return false; }

    void createSubViews() override;
    void load() override;
    // Pushes the genre's track page (this page's tab type and library,
    // table type 1, the genre's id and record, titled with its shown name).
    void selectRowAtIndexPath (ui::TableView::IndexPath path) override;
    juce::String typeName() const override { return "GenreView"; }

protected:
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeader (ui::TableView& table, int section) override;
};

} // namespace browser
