#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/Timer.h"
#include "Source/Platform/UI/ViewController.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace deck
{

class JogMainViewController;

// The sampler slot chooser: a two-level list in a navigation controller,
// the catalogue's packs (depth 1, the pack holding the pad's sample in
// blue) and then the eight samples of the chosen pack (depth 2, the pad's
// sample with a checkmark). Choosing a sample closes the pop-up 0.1 s
// later and, once it is closed, posts "UpdateSampler" ("updateSamplerBtn"
// for deck numbers 3 and 4, the controller-mode panel) with "sampler",
// "deck" (1 or 2) and "btn" (the pad index). Cancel posts nothing. It
// writes no setting.
//
// Threads: the main thread only.
class PerformancePopupSamplerTableViewController : public ui::ViewController, public ui::TableView::DataSource
{
public:
    static constexpr double kCloseDelaySeconds = 0.1;
    static const juce::Colour markColour;

    // Opens the chooser for pad `padIndex` of deck `deckNumber` (1 or 2, or
    // 3 and 4 from the controller-mode panel) that shows `sampleName`, over
    // the deck screen; null when the screen already presents something.
    static std::shared_ptr<PerformancePopupSamplerTableViewController> present (JogMainViewController& screen, int deckNumber,
                                                                             int padIndex, const juce::String& sampleName);

    PerformancePopupSamplerTableViewController();

    void closePopup();
    // True on depth 1 for every row.
    bool isExistNextAtIndexPath (int row) const;

    int numberOfRows (ui::TableView&, int) override { return data.size(); }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView&, int) override { return 33.0; }
    void didSelectRow (ui::TableView& table, ui::TableView::IndexPath path) override;

    int depth = 1;
    juce::StringArray data;
    int padIndex = 0;
    int deckNum = 1;
    juce::String packOfSelectSampler, selectSampler;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::Button> cancelButton;
    std::weak_ptr<ui::NavigationController> navigation;

protected:
    std::shared_ptr<ui::View> loadView() override;

private:
    std::shared_ptr<ui::Timer> closeTimer;
};

} // namespace deck
