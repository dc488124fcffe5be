#pragma once

#include "BaseItemView.h"
#include "ListPageView.h"

#include "Source/Platform/Foundation/OperationQueue.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <cstdint>
#include <functional>

namespace db
{
class RelatedInfoManager;
}

namespace browser
{

// SUGGESTION: tracks that suit the base track (the one on the other deck
// than the target deck), best first, under the strip that shows it; a tap
// loads a row into the target deck, the controller's load button into its
// deck. Without a base track a notice names the empty deck. The candidates
// are the related-track manager's; for an analysed base track with a BPM,
// tempo searches of Beatport (and of SoundCloud for a SoundCloud base
// track) run first when nothing is cached for that tempo, and the list is
// built when their results arrive (load with the service's id).
//
// Threads: the main thread; the manager's scoring runs on the build queue
// and its result comes back through the main queue, where it is shown only
// by the build started last and only while the page is on screen (a browser
// closed meanwhile never takes it; the page builds anew when it is shown
// again).
class SuggestionView : public ListPageView, private BaseItemViewDelegate
{
public:
    SuggestionView() { tableType = 0; }
    ~SuggestionView() override;

    std::shared_ptr<BaseItemView> playingItemView;
    std::shared_ptr<ui::View> noItemView;
    std::shared_ptr<ui::Label> cautionLabel1, cautionLabel2;
    // The caution sign in front of the first notice line.
    std::shared_ptr<ui::ImageView> cautionIcon;

    // The manager asked (unset: the shared one), whether the internet can
    // be reached (unset: the machine's), and the queue the scoring runs on.
    static db::RelatedInfoManager*& relatedInfoManager();
    static std::function<bool()>& isInternetReachable();
    static platform::OperationQueue& buildQueue();

    void createSubViews() override;
    void load() override { load (-1); }
    // Rebuilds the list; `serviceID` is the service whose tempo search just
    // finished, -1 for a plain reload.
    void load (int serviceID);
    void setDeckNo (int deckNumber);
    int deckNo() const { return playingItemView != nullptr ? playingItemView->deckNumber() : 1; }
    void setRemainTime (std::int64_t remainMs, int deckNo);
    void onTikoConnected (bool connected);
    // Reloads the shown rows of that unique id (any audio type), keeping
    // the selection.
    void reloadAudioID (const AudioID& track) override;
    void loadedTrackChanged() override;

    // Posts the load request of the row's track for that deck.
    void selectRowAtIndexPath (ui::TableView::IndexPath path, int deckNo);
    void selectRowAtIndexPath (ui::TableView::IndexPath path) override { selectRowAtIndexPath (path, deckNo()); }

    void layoutSubviews() override;
    void movedToWindow() override;
    juce::String typeName() const override { return "SuggestionView"; }

protected:
    bool showsSectionIndex() const override { return true; }

private:
    void onDeckChanged (int deckNumber) override { setDeckNo (deckNumber); }
    void showNotice (int deckNumber);
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    void deviceRotaryOnRowAtIndexPath (ui::TableView::IndexPath, int, bool) override {}
    void deviceLoadOnRowAtIndexPath (ui::TableView::IndexPath path, int deckNo) override { selectRowAtIndexPath (path, deckNo); }
    // The build started last; an older build's result is dropped.
    std::uint64_t generation = 0;
    // The last build ended while the page was off screen.
    bool heldBack = false;
};

} // namespace browser
