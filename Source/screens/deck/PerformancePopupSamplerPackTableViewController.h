#pragma once

#include "SamplerPackNewSave.h"
#include "SamplerPackRename.h"

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/Timer.h"
#include "Source/Platform/UI/ViewController.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <optional>

namespace deck
{

class JogMainViewController;

// Whoever opens the pack pop-up: told after a pack was saved (its final
// name and how the save page was opened) or deleted (its position among
// the saved packs). The list never moves a deck's stored position after
// a save or a delete; its delegate does.
class PerformancePopupSamplerPackDelegate
{
public:
    virtual ~PerformancePopupSamplerPackDelegate() = default;
    virtual void samplerPackChange (const juce::String& name, int preOperation) = 0;
    virtual void samplerPackDelete (int savedIndex) = 0;
};

// The sampler pack pop-up's root page: the combined pack list of
// SamplerPackDef, one row per pack, this deck's pack with a checkmark and
// each saved pack that neither deck uses with an information button (its
// rename page). Choosing a row makes it the deck's pack: its position is
// stored under the deck's key, "updatePerformanceSamplerPack<deck>" is
// posted with "title" and "select", and the pop-up closes 0.1 s later. The
// save button at the bottom opens the save page; a save stores the pads'
// eight names (SamplerArray_) as a new saved pack, numbered "A(1)",
// "A(2)" ... when the name is taken. The deck is the root view's tag (1:
// deck 1, anything else deck 2). The lists are read again each time the
// page shows.
//
// Threads: the main thread only.
class PerformancePopupSamplerPackTableViewController : public ui::ViewController,
                                                       public ui::TableView::DataSource,
                                                       public SamplerPackNewSaveDelegate,
                                                       public SamplerPackRenameDelegate
{
public:
    static constexpr double kCloseDelaySeconds = 0.1;

    // Opens the pop-up over the deck screen as its opener does: the list
    // (its delegate, the pack lists, the pads' names, the deck) in a
    // navigation controller, on its save page when `directSave` is given
    // (true: operation 1, false: operation 2). The list, or null when the
    // screen already presents something.
    static std::shared_ptr<PerformancePopupSamplerPackTableViewController> present (JogMainViewController& screen,
                                                                                 PerformancePopupSamplerPackDelegate* delegate, int deckNumber,
                                                                                 const juce::StringArray& padNames,
                                                                                 std::optional<bool> directSave);

    PerformancePopupSamplerPackTableViewController();
    ~PerformancePopupSamplerPackTableViewController() override;

    // Pushes the save page without animation: operation 1 (true) or 2.
    void directSave (bool dismissAfterSave);
    // The save button: the save page with operation 0.
    void saveSamplerPackConfirm();
    void closePopup();
    // Reads the lists again and reloads the table (each time it shows).
    void refresh();
    // The information button of a row: its rename page.
    void accessoryButtonTapped (int row);

    void saveSamplerPack (const juce::String& name, int preOperation) override;
    void renameSamplerPack (const juce::String& oldName, const juce::String& newName) override;
    void deleteSamplerPack (const juce::String& name) override;

    int numberOfRows (ui::TableView&, int) override { return SamplerPackArray_.size(); }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    double heightForHeader (ui::TableView&, int) override { return 33.0; }
    void didSelectRow (ui::TableView& table, ui::TableView::IndexPath path) override;

    int deckNumber() const;
    // Places the table and the save button in the page.
    void layout();
    ui::NavigationController* navigation() const;

    PerformancePopupSamplerPackDelegate* sDelegate = nullptr;
    juce::StringArray DefaultSamplerPackArray_, SaveSamplerPackArray_, SamplerPackArray_, SamplerArray_;
    int SelectSampler_ = 0;
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::Button> saveButton, cancelButton;
    // The rows' information buttons, by row (while shown).
    std::map<int, std::shared_ptr<ui::Button>> infoButtons;
    std::weak_ptr<ui::NavigationController> navigationController;
    // The rename page pushed last, until the list shows again.
    std::weak_ptr<SamplerPackRename> openRename;

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    void pushSavePage (int preOperation, bool animated);
    std::shared_ptr<ui::Timer> closeTimer;
    // The row whose information button a touch went down on.
    int infoTouched = -1;
};

} // namespace deck
