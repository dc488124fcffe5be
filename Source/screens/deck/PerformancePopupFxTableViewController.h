#pragma once

#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/ViewController.h"

#include <memory>

namespace deck
{

class JogMainViewController;

// The pad effect chooser: a two-level list under a navigation bar. Level 0
// lists the release effects (section 0) and the effects (section 1) of the
// pad effect catalogue, the pad's current effect in blue; picking one pushes
// level 1, that effect's parameters, with a checkmark on the pad's current
// parameter when the effect is unchanged. Picking a parameter posts the
// choice ("updatePerformanceFxBtn1"/"2" for the pad effect panels, tags 1
// and 2; "updateFxBtn" for the deck layout's FX pad strips, tags 3 and 4;
// user info "title", "value", "btn", "deck") and closes the pop-up 0.1 s
// later. Odd tags read deck 1's stored pads, even tags deck 2's. It stores
// nothing.
//
// Threads: the main thread only.
class PerformancePopupFxTableViewController : public ui::ViewController, private ui::TableView::DataSource
{
public:
    // Presents level 0 for pad `pad` (1..8) of opener `tag` full screen over
    // the deck screen, the bar titled `title`; the navigation controller, or
    // null when the deck screen already presents something.
    static std::shared_ptr<ui::NavigationController> present (JogMainViewController& screen, int pad, int tag, const juce::String& title);

    // The parameter list of an effect title (localised, or "SWEEP") and its
    // header key ("ParameterBeat" or "ParameterPercent"; empty for none).
    static juce::StringArray parametersOf (const juce::String& effect, juce::String* headerKey = nullptr);

    PerformancePopupFxTableViewController (int level, int pad, int tag, const juce::String& effect, bool previousSelected);
    ~PerformancePopupFxTableViewController() override;

    int CurrentView_ = 0, SelectFxBtn_ = 1, Tag_ = 1;
    bool PrevViewSelected_ = false;
    juce::String EffectTitle_;
    juce::StringArray ChangeFxArray_, ChangeReleaseFxArray_;
    std::weak_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Button> cancelButton;

    ui::TableView* tableView() const { return table.get(); }
    // A tap on a row, as the table reports it.
    void tapRow (ui::TableView::IndexPath path);
    void closePopup();
    juce::String headerTitle (int section) const;
    // The pad's stored title, normalised to the chooser's texts.
    juce::String storedTitle() const;
    juce::String storedValue() const;

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;
    void viewWillAppear (bool animated) override;

private:
    int numberOfSections (ui::TableView&) override;
    int numberOfRows (ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& t, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView&, int) override { return 33.0; }
    std::shared_ptr<ui::View> viewForHeader (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override { tapRow (path); }
    juce::String rowText (ui::TableView::IndexPath path) const;

    std::shared_ptr<ui::TableView> table;
};

} // namespace deck
