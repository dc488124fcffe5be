/*
 * Shows the sampler packs as one list and carries out choosing, saving, renaming and deleting
 * them. refresh() joins the default packs and the saved ones, defaults first, so a row number is
 * also the position stored for a deck. The save and rename pages are pushed on the list's own
 * navigation controller and report back through the delegate methods here, which write to
 * SamplerPackDef. When navigation comes back to the list, the handler set in present() finishes an
 * open rename and reads the packs again.
 */
#include "PerformancePopupSamplerPackTableViewController.h"

#include "JogMainViewController.h"
#include "SamplerPackDef.h"

#include "SamplerPopupLook.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/screens/shell/Texts.h"
#include "Source/waveform/render/ImageMask.h"

namespace deck
{

std::shared_ptr<PerformancePopupSamplerPackTableViewController> PerformancePopupSamplerPackTableViewController::present (
    JogMainViewController& screen, PerformancePopupSamplerPackDelegate* delegate, int deckNumber, const juce::StringArray& padNames,
    std::optional<bool> directSave)
{
    if (screen.presentedViewController() != nullptr)
        return nullptr;
    auto list = std::make_shared<PerformancePopupSamplerPackTableViewController>();
    list->sDelegate = delegate;
    // The table does not exist yet, so this only fills the arrays it will read once the view is
    // loaded.
    list->refresh();
    // This is a copy taken at opening, and saveSamplerPack() stores it; a later change to the
    // caller's array does not reach it.
    list->SamplerArray_ = padNames;
    list->view()->tag = deckNumber;
    list->title = shell::Texts::get ("SamplerPnlSamplerPack");
    auto navigation = std::make_shared<ui::NavigationController> (list);
    list->navigationController = navigation;
    // The navigation controller owns the list and also keeps the handler set below, so a strong
    // pointer in that handler would form a cycle and neither would be freed.
    std::weak_ptr<PerformancePopupSamplerPackTableViewController> weakList = list;
    list->cancelButton = samplerpopup::setUpBar (*navigation, [weakList] {
        if (auto shown = weakList.lock())
        {
            // One Cancel button serves several pages, so the page on top decides: a save page
            // handles its own cancel, and otherwise the whole pop-up closes.
            auto* top = shown->navigation() != nullptr ? shown->navigation()->topViewController() : nullptr;
            if (auto* save = dynamic_cast<SamplerPackNewSave*> (top))
                save->btnCancel();
            else
                shown->closePopup();
        }
    });
    navigation->willShowViewController = [weakList] (ui::NavigationController&, ui::ViewController& page, bool) {
        auto shown = weakList.lock();
        if (shown == nullptr)
            return;
        auto* save = dynamic_cast<SamplerPackNewSave*> (&page);
        // Cancel shows on the list and on a save page opened with operation 1, whose back button
        // present() hides. With operations 0 and 2, and on the rename page, it is hidden.
        shown->cancelButton->setHidden (! (&page == shown.get() || (save != nullptr && save->preOperation_ == 1)));
        if (&page == shown.get())
        {
            // Back from a rename page: leaving it commits the rename.
            if (auto rename = std::exchange (shown->openRename, {}).lock())
                rename->pageLeft();
            // This has to follow pageLeft(), or the table would still show the old name.
            shown->refresh();
        }
    };
    // The save page is pushed after the handler above is in place, so Cancel can be set for it,
    // and before the pop-up is presented, so the user does not see the list first.
    if (directSave.has_value())
        list->directSave (*directSave);
    screen.present (navigation, true);
    // Saving on leaving edit mode: no way back to the list.
    if (directSave.value_or (false))
        navigation->backButton->setHidden (true);
    return list;
}

PerformancePopupSamplerPackTableViewController::PerformancePopupSamplerPackTableViewController() = default;

PerformancePopupSamplerPackTableViewController::~PerformancePopupSamplerPackTableViewController()
{
    // Stops a close that is still waiting; its callback holds the list weakly and does not keep it
    // alive.
    if (closeTimer != nullptr)
        closeTimer->invalidate();
}

namespace
{
// The pack list's page: the list lays its table and save button out at
// every layout pass.
class PackListPage : public ui::View
{
public:
    explicit PackListPage (PerformancePopupSamplerPackTableViewController& ownerIn)
        : ui::View (ui::Rect (0.0, 0.0, 667.0, 331.0)), owner (ownerIn) {}
    void layoutSubviews() override { owner.layout(); }

private:
    PerformancePopupSamplerPackTableViewController& owner;
};
} // namespace

std::shared_ptr<ui::View> PerformancePopupSamplerPackTableViewController::loadView()
{
    return std::make_shared<PackListPage> (*this);
}

void PerformancePopupSamplerPackTableViewController::viewDidLoad()
{
    auto& root = *getView();
    root.setBackgroundColour (samplerpopup::background);
    tableView = std::make_shared<ui::TableView>();
    tableView->setBackgroundColour (samplerpopup::background);
    tableView->dataSource = this;
    root.addSubview (tableView);
    saveButton = std::make_shared<ui::Button>();
    saveButton->identifier = "sampler.savenew";
    saveButton->setBackgroundColour (samplerpopup::cell);
    saveButton->cornerRadius = 4.0;
    saveButton->clipsToBounds = true;
    saveButton->setTitle (shell::Texts::get ("SamplerPnlSaveNewPack"));
    saveButton->setTitleColour (samplerpopup::blue);
    saveButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { saveSamplerPackConfirm(); });
    root.addSubview (saveButton);
    layout();
}

void PerformancePopupSamplerPackTableViewController::layout()
{
    // A layout pass can come before viewDidLoad() has made the table.
    if (tableView == nullptr)
        return;
    const auto& root = *getView();
    // On a page 331 high the table takes 247 and the button runs from 265 to 313, which leaves 18
    // above and below it. The lower limit keeps the table's height from going negative on a page
    // shorter than 84.
    tableView->setFrame ({ 0.0, 0.0, root.width(), std::max (0.0, root.height() - 84.0) });
    saveButton->setFrame ({ 10.0, root.height() - 66.0, root.width() - 20.0, 48.0 });
}

int PerformancePopupSamplerPackTableViewController::deckNumber() const
{
    // Without a view the answer is 2, so the result means something only after present() has set
    // the tag.
    return getView() != nullptr && getView()->tag == 1 ? 1 : 2;
}

ui::NavigationController* PerformancePopupSamplerPackTableViewController::navigation() const
{
    // The presenting chain keeps the navigation controller alive.
    return navigationController.lock().get();
}

void PerformancePopupSamplerPackTableViewController::refresh()
{
    DefaultSamplerPackArray_ = SamplerPackDef::getSamplerPacks();
    SaveSamplerPackArray_ = SamplerPackDef::savedPacks();
    // Defaults come first: with 10 default and 2 saved packs, the saved ones are rows 10 and 11.
    // Changing this order would change what the stored deck positions point at.
    SamplerPackArray_ = DefaultSamplerPackArray_;
    SamplerPackArray_.addArray (SaveSamplerPackArray_);
    if (tableView != nullptr)
    {
        layout();
        tableView->reloadData();
    }
}

std::shared_ptr<ui::TableViewCell> PerformancePopupSamplerPackTableViewController::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    SelectSampler_ = SamplerPackDef::deckPosition (deckNumber());
    // The other deck's position is needed because its pack gets no information button either.
    const int other = SamplerPackDef::deckPosition (deckNumber() == 1 ? 2 : 1);
    const int r = path.row;
    auto cell = std::make_shared<ui::TableViewCell> ("pack");
    cell->setBackgroundColour (samplerpopup::cell);
    cell->separatorColour = samplerpopup::separator;
    cell->tintColour = samplerpopup::blue;
    cell->textLabel->setTextColour (juce::Colours::black);
    cell->textLabel->setFont (juce::Font (17.0f));
    cell->textLabel->setText (SamplerPackArray_[r]);
    waveform::ImageMask::textGradation (cell->textLabel.get());
    // Drops the button kept from an earlier build of this row, since the row may not get one this
    // time.
    infoButtons.erase (r);
    // With 10 default and 2 saved packs, this deck at 2 and the other at 11, row 2 is ticked, row
    // 11 stays plain and only row 10 gets an information button. A pack in use by a deck therefore
    // has no way to its rename page from here.
    if (r == SelectSampler_)
    {
        cell->accessoryType = ui::TableViewCell::Accessory::checkmark;
        table.selectRow (path);
    }
    else if (r != other && r >= DefaultSamplerPackArray_.size() && r < DefaultSamplerPackArray_.size() + SaveSamplerPackArray_.size())
    {
        auto info = std::make_shared<ui::Button> (ui::Rect (table.width() - 50.0, 0.0, 44.0, table.rowHeight));
        info->identifier = "sampler.info." + juce::String (r);
        info->setTitle ("i");
        info->setTitleColour (samplerpopup::blue);
        // The table's own tap follows on the same touch: it opens the
        // rename page instead of choosing the row.
        info->addTarget (ui::Control::touchDown, [this, r] (ui::Control&, ui::Control::Event) { infoTouched = r; });
        cell->addSubview (info);
        infoButtons[r] = info;
    }
    return cell;
}

void PerformancePopupSamplerPackTableViewController::didSelectRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    const int r = path.row;
    if (r < 0 || r >= SamplerPackArray_.size())
        return;
    // The mark is cleared at every valid tap, whether it matches or not. If a touch went down on
    // row 10's button but the tap lands on row 3, row 3 is chosen and no stale mark is left for
    // later.
    if (std::exchange (infoTouched, -1) == r)
    {
        accessoryButtonTapped (r);
        return;
    }
    if (auto* cell = table.cellForRow (path))
        cell->accessoryType = ui::TableViewCell::Accessory::checkmark;
    SelectSampler_ = r;
    // The position is stored before the notification goes out, so a listener that reads it back
    // finds the new choice.
    SamplerPackDef::setDeckPosition (deckNumber(), r);
    juce::NamedValueSet info;
    info.set ("title", SamplerPackArray_[r]);
    info.set ("select", r);
    platform::NotificationCenter::defaultCenter().post ("updatePerformanceSamplerPack" + juce::String (deckNumber()), this, info);
    // A second tap during the delay restarts the wait; each tap has already stored and posted its
    // own choice.
    if (closeTimer != nullptr)
        closeTimer->invalidate();
    // The weak pointer is to the base class, hence the cast in the callback. If the list is gone
    // by then, nothing happens.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    closeTimer = ui::Timer::scheduled (kCloseDelaySeconds, false, [weak] (ui::Timer&) {
        if (auto shown = std::dynamic_pointer_cast<PerformancePopupSamplerPackTableViewController> (weak.lock()))
            shown->closePopup();
    });
}

void PerformancePopupSamplerPackTableViewController::closePopup()
{
    if (auto* nav = navigation())
        nav->dismiss (true);
}

void PerformancePopupSamplerPackTableViewController::pushSavePage (int preOperation, bool animated)
{
    auto* nav = navigation();
    if (nav == nullptr)
        return;
    // The operation number decides what follows a save: saveSamplerPack() closes the pop-up for 1
    // and goes back to the list for 0 and 2.
    auto page = std::make_shared<SamplerPackNewSave> (preOperation);
    page->delegate = this;
    page->navigation = nav;
    page->view();
    nav->setRightBarItems (*page, { page->doneButton });
    nav->pushViewController (page, animated);
}

void PerformancePopupSamplerPackTableViewController::directSave (bool dismissAfterSave)
{
    pushSavePage (dismissAfterSave ? 1 : 2, false);
}

void PerformancePopupSamplerPackTableViewController::saveSamplerPackConfirm()
{
    pushSavePage (0, true);
}

void PerformancePopupSamplerPackTableViewController::accessoryButtonTapped (int row)
{
    auto* nav = navigation();
    if (nav == nullptr || row < 0 || row >= SamplerPackArray_.size())
        return;
    auto page = std::make_shared<SamplerPackRename> (SamplerPackArray_[row]);
    page->rDelegate = this;
    page->navigation = nav;
    // Kept weakly, as the navigation controller owns the page; the handler set in present() uses
    // it when the list shows again.
    openRename = page;
    nav->pushViewController (page, true);
}

void PerformancePopupSamplerPackTableViewController::saveSamplerPack (const juce::String& name, int preOperation)
{
    // A blank name saves nothing and leaves the save page open.
    if (name.trim().isEmpty())
        return;
    auto saved = SaveSamplerPackArray_;
    // The name is numbered against the list before it is added, or it would clash with itself.
    // With "A" already saved, another "A" becomes "A(1)".
    const auto finalName = SamplerPackDef::numberedName (name, saved);
    saved.add (finalName);
    SamplerPackDef::setSavedPacks (saved);
    SamplerPackDef::setSavedRecord (finalName, SamplerArray_);
    // The joined SamplerPackArray_ is not touched here; it catches up in refresh() when the list
    // shows again.
    SaveSamplerPackArray_ = saved;
    // The delegate is told once the name and its record are stored, so it can look the new pack
    // up.
    if (sDelegate != nullptr)
        sDelegate->samplerPackChange (finalName, preOperation);
    else
        vqxfrm::LogSink::write ("samplerPackChange is not found.");
    if (auto* nav = navigation())
    {
        if (preOperation == 1)
            nav->dismiss (true);
        else
            nav->popViewController (true);
    }
}

void PerformancePopupSamplerPackTableViewController::renameSamplerPack (const juce::String& oldName, const juce::String& newName)
{
    if (newName.trim().isEmpty() || newName == oldName)
        return;
    // The record is read before it is removed, because it has to be stored again under the new
    // name.
    const auto record = SamplerPackDef::savedRecord (oldName);
    SamplerPackDef::removeSavedRecord (oldName);
    // The new name may belong to another saved pack: with "A" and "B" saved, renaming "A" to "B"
    // gives "B(1)".
    const auto finalName = SamplerPackDef::numberedName (newName, SaveSamplerPackArray_);
    SamplerPackDef::setSavedRecord (finalName, record.value_or (juce::StringArray()));
    if (const int at = SaveSamplerPackArray_.indexOf (oldName); at >= 0)
    {
        // The name is replaced in place, so the pack keeps its row and the stored deck positions
        // stay valid.
        SaveSamplerPackArray_.set (at, finalName);
        SamplerPackDef::setSavedPacks (SaveSamplerPackArray_);
    }
}

void PerformancePopupSamplerPackTableViewController::deleteSamplerPack (const juce::String& name)
{
    SamplerPackDef::removeSavedRecord (name);
    // The index is taken before the removal, since the delegate needs the old place. It is -1 for
    // a name that is not in the list, and the delegate is still called with that.
    const int at = SaveSamplerPackArray_.indexOf (name);
    if (at >= 0)
    {
        // Later packs move up one row. With 10 defaults, removing saved pack 0 turns row 11 into
        // row 10, so a deck position past the removed pack has to be corrected by the delegate.
        SaveSamplerPackArray_.remove (at);
        SamplerPackDef::setSavedPacks (SaveSamplerPackArray_);
    }
    if (sDelegate != nullptr)
        sDelegate->samplerPackDelete (at);
    else
        vqxfrm::LogSink::write ("samplerPackDelete is not found.");
    if (auto* nav = navigation())
        nav->dismiss (true);
}

} // namespace deck
