#pragma once

#include "SearchFilter.h"

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/ViewController.h"

namespace browser
{

// The owner of a header bar: its tab, and what the bar tells it.
struct HeaderViewDataSource
{
    virtual ~HeaderViewDataSource() = default;
    // The tab whose sort the bar shows; none: the sort pop-up does not open.
    virtual std::optional<int> currentTabType() { return std::nullopt; }
};

struct HeaderViewDelegate
{
    virtual ~HeaderViewDelegate() = default;
    // The search text after every change, unchanged (the empty text too).
    virtual void searchTextChanged (const juce::String& text) { juce::ignoreUnused (text); }
    // Some bar changed a tab's sort: the list reloads with its own tab's.
    virtual void didSortChange() {}
};

// The bar across the top of a list of tracks: the search field, the sort
// button (it opens the sort pop-up of the owner's tab) and the analyse
// button (it posts "BrowseNotificationAnalyzeAllTracks"). It sorts and
// filters nothing itself; every bar hears "BrowseNotificationSortTypeChanged".
// x positions and widths are design points of a 667-point width.
//
// Threads: the main thread.
class HeaderView : public ui::View
{
public:
    static constexpr double kHeight = 36.0;

    HeaderView();
    ~HeaderView() override;

    HeaderViewDataSource* dataSource = nullptr;
    HeaderViewDelegate* delegate = nullptr;
    std::shared_ptr<SearchFilter> searchFilter;
    std::shared_ptr<ui::Button> sortButton, analyzeButton;

    bool isSearching() const { return searchString().isNotEmpty(); }
    juce::String searchString() const { return searchFilter->text(); }
    void disableSearch() { searchFilter->setHidden (true); }
    void disableSort() { sortButton->setEnabled (false); }
    void disableAnalyze() { analyzeButton->setEnabled (false); }
    void enableAnalyze() { analyzeButton->setEnabled (true); }

    // Opens the sort pop-up over the bar's controller (sort button).
    void openSortPopup();
    // The sort pop-up while it is up (null otherwise).
    std::shared_ptr<ui::ViewController> sortPopup() const { return popUp.lock(); }

    void layoutSubviews() override;
    void willMoveToSuperview (ui::View* newSuperview) override;
    juce::String typeName() const override { return "HeaderView"; }

private:
    std::weak_ptr<ui::ViewController> popUp;
};

} // namespace browser
