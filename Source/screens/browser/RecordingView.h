#pragma once

#include "HeaderView.h"
#include "LibraryFileRemoval.h"
#include "ListPageView.h"

#include <functional>

namespace browser
{

// The REC LIST tab: the recordings in the "Recording" folder in the
// library's order, narrowed by the bar's search text (the library title;
// the text then titles the page). A tap or the controller's load loads a
// recording onto a deck. A swipe deletes a recording at once (its file, its
// ".cue" sheet and its library row); in the page's edit (inside the main
// table's savepoint) the files wait for Done and Cancel keeps them and
// brings the rows back; titles are renamed there. The share button asks
// for the recording's share menu.
//
// Threads: the main thread.
class RecordingView : public ListPageView, private HeaderViewDataSource, private HeaderViewDelegate
{
public:
    using IndexPath = ui::TableView::IndexPath;
    static constexpr const char* kTitle = "REC LIST";

    RecordingView();
    ~RecordingView() override;

    std::shared_ptr<HeaderView> headerView;
    // The share menu of a recording (its identity and file name); unset, the
    // request is only logged.
    using ShareMenu = std::function<void (const AudioID& track, const juce::String& fileName)>;
    static ShareMenu& shareMenu();

    void createSubViews() override;
    void load() override;
    void layoutSubviews() override;
    void loadedTrackChanged() override;

    // The row's file name and full path (empty for no row).
    juce::String fileNameAt (IndexPath path) const;
    juce::String filePathAt (IndexPath path) const;
    // Posts the load request of the row's recording for deck 1, 2 or -1.
    using ListPageView::selectRowAtIndexPath;
    void selectRowAtIndexPath (IndexPath path, int deckNo);
    // A swipe's or the edit's delete of the row.
    void commitDeleteRow (IndexPath path);
    const juce::StringArray& deleteList() const noexcept { return removal.pendingLocations(); }

    bool editing() const override { return tableEditing; }
    void startEdit() override;
    void endEdit() override;
    void cancelEdit() override;

    // Opens the row's share menu.
    void willShowShareController (IndexPath path);
    // Keeps the row being renamed 132 points above the keyboard.
    void willShowKeyboard (ui::Rect keyboard);


    juce::String typeName() const override { return "RecordingView"; }

private:
    std::optional<int> currentTabType() override { return tabType.load(); }
    void searchTextChanged (const juce::String& text) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, IndexPath path) override;
    void didSelectRow (ui::TableView&, IndexPath path) override;
    void deviceLoadOnRowAtIndexPath (IndexPath path, int deckNo) override { selectRowAtIndexPath (path, deckNo); }

    LibraryFileRemoval removal;
    bool tableEditing = false;
};

} // namespace browser
