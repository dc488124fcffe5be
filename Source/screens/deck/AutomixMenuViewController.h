#pragma once

#include "AutoMixManager.h"
#include "AutoMixPlayListView.h"

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/ViewController.h"

#include <memory>

namespace deck
{

// The automix menu: five setting rows over the automix manager's settings
// (source, shuffle, mix timing, mix length, transition effect) and one
// button that starts or stops the automix. It keeps no setting of its own:
// every row reads the manager when it is built and every change goes to
// the manager at once. Shown full screen from the header's automix button;
// it closes itself (after the manager's alert, when one is up).
//
// Threads: the main thread only.
class AutomixMenuViewController : public ui::ViewController, public AutoMixPlayListViewDelegate, private ui::TableView::DataSource
{
public:
    static constexpr int kRows = 5;
    static constexpr double kRowHeight = 52.0;

    explicit AutomixMenuViewController (AutoMixManager& manager = AutoMixManager::sharedManager());
    ~AutomixMenuViewController() override;

    // The navigation bar over the menu: the title in its middle, the close
    // button at its right; the menu's rows and button lie under it in
    // contentView.
    std::shared_ptr<ui::View> navigationBar, contentView;
    std::shared_ptr<ui::Label> titleLabel;
    // Under the table; selected while the automix plays.
    std::shared_ptr<ui::Button> btnAutomix;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<ui::TableView> table;
    // The lines of the row built last.
    std::shared_ptr<ui::View> hiddenSeparate, hiddenSeparateHeader;
    ui::Image playImage, stopImage;
    std::shared_ptr<ui::ImageView> iconImage;
    // The controls of the rows built last: the shuffle and transition
    // switches and the mix-length slider.
    std::shared_ptr<ui::Button> shuffleButton, transitionButton;
    std::shared_ptr<ui::Slider> lengthSlider;

    // A picker chose: the rows show the settings again.
    void didSelectRow() override;

    void onbtnshuffle (ui::Button& sender);
    void onbtnTransition (ui::Button& sender);
    // Whole steps only: the slider snaps to the nearest and that is stored.
    void onSlider (ui::Slider& sender);

    // The button's look for its selected state (the manager sets that
    // state whenever the automix starts or stops).
    void refreshAutomixButton();
    // Stops a playing automix (the menu stays); starts one and closes the
    // menu when it started.
    void onAutomixButtonPressed();
    // Closes now, or once the manager's alert goes away.
    void onClose();
    // Dismisses the menu unless something is presented over it.
    void closeSelf();

    // The source picker and the mix-timing picker shown over the menu.
    void gotoSelectPlayListView();
    void gotoTimmerView();

    // The row key at an index of the rows.
    juce::String keyOfRow (int row) const;

    // The bar's height on the current screen: the compact landscape bar's
    // 32 design points, scaled; and its title's size: 17 points, less on a
    // screen narrower than the design width.
    static double navigationBarHeight();
    static float navigationTitleSize();

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;
    void viewWillAppear (bool animated) override;

private:
    void createAndAddBtnAutomix();
    void tblAutomixSettingView();
    std::shared_ptr<ui::Button> switchButton (bool selected, bool withDisabledLook);
    // An opaque bar of the menu's bar colour across `width`, with `barTitle`
    // centred in white and `button` at its right.
    static std::shared_ptr<ui::View> makeNavigationBar (double width, const juce::String& barTitle, std::shared_ptr<ui::Button> button,
                                                        std::shared_ptr<ui::Label>* titleOut = nullptr);
    // The bar's close button (the cross in its own colours) with `action`.
    static std::shared_ptr<ui::Button> makeCloseButton (const juce::String& identifier, std::function<void()> action);
    // A picker (made by `makePicker` over the menu's size) shown over the
    // menu under `pickerTitle`, with a close button back to the menu.
    void presentPicker (const juce::String& pickerTitle, const std::function<std::shared_ptr<ui::View> (ui::Rect)>& makePicker);
    int numberOfRows (ui::TableView&, int) override { return kRows; }
    double heightForRow (ui::TableView&, ui::TableView::IndexPath) override { return kRowHeight; }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView&, ui::TableView::IndexPath path) override;
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override;

    AutoMixManager& manager;
};

} // namespace deck
