/*
 * Runs the automix settings sheet: a start/stop button above a table whose rows come from the
 * manager's categories and menu items. viewDidLoad builds the bar, the content view, the button
 * and the table in that order, since each step uses what came before. The switches and the slider
 * write straight to the manager, and cellForRow reads the values back, so a reload is what brings
 * the rows up to date. The source and timing pickers are presented over the menu with this
 * controller as their delegate, and closing waits while the manager shows a message.
 */
#include "AutomixMenuViewController.h"

#include "AutoMixTimmerView.h"

#include "JogHeaderView.h"
#include "JogMainViewController.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Font.h"
#include "Source/Platform/UI/Label.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/Texts.h"

#include <cmath>

namespace deck
{
namespace
{
constexpr const char* kMenuDisconnectNotification = "DeviceNotificationDisconnectController";
const ui::Size kMenuDesign { 667.0, 375.0 };
const juce::Colour kMenuText = shell::Palette::cellText;
const juce::Colour kMenuRowLine = shell::Palette::grey85;
const juce::Colour kMenuSliderTint = shell::Palette::automixCell;
const juce::Colour kMenuSelectedTitle = shell::Palette::automixCell;
const juce::Colour kMenuIdleButton = shell::Palette::automixButton;
const juce::Colour kMenuIdleBorder = shell::Palette::grey100;

// If FontSize gives no font, the system font is used at the size passed in.
juce::Font menuFont (float size)
{
    return shell::SizeCompatibility::FontSize ("HelveticaNeue", size).value_or (ui::Font::system (size));
}

// Maps a rectangle of the 667 by 375 design to the screen. Callers that need one length only pass
// zeros for the rest and read that side of the result.
ui::Rect menuScaled (double x, double y, double w, double h)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, kMenuDesign, true, true);
}

std::shared_ptr<ui::Label> menuRowLabel (ui::Rect frame, juce::Justification justification, juce::Colour background)
{
    auto label = std::make_shared<ui::Label> (frame);
    label->setFont (menuFont (16.0f));
    label->setTextColour (kMenuText);
    label->setJustification (justification);
    label->setBackgroundColour (background);
    return label;
}
// The menu's own art: the start/stop icons, the row switches and the close
// cross, registered once.
void registerMenuImages()
{
    // A function-local static is initialised once, so later menus skip the registration. The flag
    // has no other use.
    static const bool registered = []
    {
        using Area = juce::Rectangle<float>;
        ui::Image::registerNamed ("icon_brws_play_automixsetting", { 20.0, 20.0 }, [] (juce::Graphics& g, Area a)
        {
            juce::Path triangle;
            // At the registered 20 by 20 the inset is 3, so the triangle runs from x 3 to its tip
            // at (17, 10).
            const auto r = a.reduced (a.getWidth() * 0.15f);
            triangle.addTriangle (r.getTopLeft(), r.getBottomLeft(), { r.getRight(), r.getCentreY() });
            g.setColour (kMenuText);
            g.fillPath (triangle);
        });
        ui::Image::registerNamed ("icon_brws_stop_automixsetting", { 20.0, 20.0 }, [] (juce::Graphics& g, Area a)
        {
            g.setColour (kMenuSelectedTitle);
            // At 20 by 20 the inset is 4, which leaves a 12 by 12 square.
            g.fillRect (a.reduced (a.getWidth() * 0.2f));
        });
        // The painter captures the state by value, so each of the two images keeps its own after
        // the loop has moved on.
        for (const bool on : { false, true })
            ui::Image::registerNamed (on ? "btn_brws_switch_on" : "btn_brws_switch_off", { 51.0, 31.0 }, [on] (juce::Graphics& g, Area a)
            {
                const float radius = a.getHeight() / 2.0f;
                g.setColour (on ? kMenuSliderTint : shell::Palette::grey85);
                g.fillRoundedRectangle (a, radius);
                g.setColour (juce::Colours::white);
                // At 51 by 31 the knob is a circle of 27. Off leaves it at x 2; on puts it at 51 -
                // 27 - 2 = 22, with the same margin of 2 on the right.
                const auto knob = a.withWidth (a.getHeight()).reduced (2.0f);
                g.fillEllipse (on ? knob.withX (a.getRight() - knob.getWidth() - 2.0f) : knob);
            });
        ui::Image::registerNamed ("btn_brws_navi_cancel_1nrm_", { 30.0, 30.0 }, [] (juce::Graphics& g, Area a)
        {
            // At 30 by 30 the inset is 9, so the cross runs from 9 to 21 both ways.
            const auto r = a.reduced (a.getWidth() * 0.3f);
            g.setColour (juce::Colours::white);
            g.drawLine ({ r.getTopLeft(), r.getBottomRight() }, 2.0f);
            g.drawLine ({ r.getBottomLeft(), r.getTopRight() }, 2.0f);
        });
        return true;
    }();
    juce::ignoreUnused (registered);
}
} // namespace

AutomixMenuViewController::AutomixMenuViewController (AutoMixManager& managerIn) : manager (managerIn)
{
    // Has to come before the views are built, because the buttons look these images up by name.
    registerMenuImages();
    title = "AUTOMIX";
}

AutomixMenuViewController::~AutomixMenuViewController()
{
    // The notification handler captures this, so it must be removed before the object is gone.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

juce::String AutomixMenuViewController::keyOfRow (int row) const
{
    const auto& keys = manager.categorys();
    // A row outside the categories gives an empty key instead of a bad index; didSelectRow then
    // opens nothing.
    return row >= 0 && row < keys.size() ? keys[row] : juce::String();
}

std::shared_ptr<ui::View> AutomixMenuViewController::loadView()
{
    auto root = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, shell::SizeCompatibility::GetScreenSize().width,
                                                      shell::SizeCompatibility::GetScreenSize().height));
    root->setBackgroundColour (juce::Colours::black);
    return root;
}

double AutomixMenuViewController::navigationBarHeight()
{
    // Only the height matters here: 32 design points, scaled like the rest of the menu.
    return menuScaled (0.0, 0.0, 667.0, 32.0).getHeight();
}

float AutomixMenuViewController::navigationTitleSize()
{
    // The browser's safe-area insets are not kept on this platform: none.
    const double scale = shell::SizeCompatibility::GetScreenSize().width / shell::SizeCompatibility::designWidth;
    // The title shrinks with a narrow screen but never grows past 17: a scale of 0.8 gives 13.6, a
    // scale of 1.5 still gives 17.
    return (float) std::min (17.0, scale * 17.0);
}

std::shared_ptr<ui::Button> AutomixMenuViewController::makeCloseButton (const juce::String& identifier, std::function<void()> action)
{
    const double height = navigationBarHeight();
    // The button is as wide as the bar is high, but at least 44 points, to stay easy to hit: a bar
    // of 32 gives 44 by 32.
    auto button = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, std::max (44.0, height), height));
    button->identifier = identifier;
    button->setImage (ui::Image::named ("btn_brws_navi_cancel_1nrm_"));
    // The button's handler owns the action, so whatever the action captures lives as long as the
    // handler. The picker's action holds a weak pointer for that reason.
    button->addTarget (ui::Control::touchUpInside, [action = std::move (action)] (ui::Control&, ui::Control::Event) { action(); });
    return button;
}

std::shared_ptr<ui::View> AutomixMenuViewController::makeNavigationBar (double width, const juce::String& barTitle,
                                                                        std::shared_ptr<ui::Button> button, std::shared_ptr<ui::Label>* titleOut)
{
    const double height = navigationBarHeight();
    auto bar = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, width, height));
    bar->setBackgroundColour (shell::Palette::bar);
    // The title takes the middle half of the bar: at a width of 667 it runs from 166.75 to 500.25.
    auto label = std::make_shared<ui::Label> (ui::Rect (width / 4.0, 0.0, width / 2.0, height));
    label->setText (barTitle);
    label->setTextColour (juce::Colours::white);
    label->setFont (shell::AppFont::fontWithFontID (1, navigationTitleSize()));
    label->setJustification (juce::Justification::centred);
    label->identifier = "automix.bar.title";
    bar->addSubview (label);
    if (button != nullptr)
    {
        // Only the position changes, the button keeps its size: 8 points from the right edge and
        // centred in height. A button of 44 in a bar of 667 lands at x 615.
        button->setFrame (button->getFrame().withPosition (width - button->width() - 8.0, (height - button->height()) / 2.0));
        bar->addSubview (button);
    }
    // Optional: the menu keeps its title label this way, while the pickers pass nothing.
    if (titleOut != nullptr)
        *titleOut = label;
    return bar;
}

void AutomixMenuViewController::viewDidLoad()
{
    // A controller disconnect reloads the rows, so they show what the manager holds afterwards.
    platform::NotificationCenter::defaultCenter().addObserver (this, kMenuDisconnectNotification, nullptr,
                                                               [this] (const platform::Notification&) { table->reloadData(); });
    auto& root = *getView();
    closeButton = makeCloseButton ("automix.close", [this] { onClose(); });
    navigationBar = makeNavigationBar (root.width(), title, closeButton, &titleLabel);
    root.addSubview (navigationBar);
    // The content view takes what the bar leaves, and positions inside it count from the bar's
    // lower edge.
    contentView = std::make_shared<ui::View> (ui::Rect (0.0, navigationBar->height(), root.width(), root.height() - navigationBar->height()));
    contentView->setBackgroundColour (juce::Colours::black);
    contentView->clipsToBounds = true;
    root.addSubview (contentView);

    // The button has to exist first, because tblAutomixSettingView adds it to the content view.
    createAndAddBtnAutomix();
    tblAutomixSettingView();
}

void AutomixMenuViewController::viewWillAppear (bool animated)
{
    ui::ViewController::viewWillAppear (animated);
    // The manager is asked again on each appearance, since automix may have started or stopped in
    // the meantime. The flag is set before the refresh, which takes the button's look from it.
    btnAutomix->setSelected (manager.autoMixPlaying());
    refreshAutomixButton();
    table->reloadData();
}

void AutomixMenuViewController::tblAutomixSettingView()
{
    auto& content = *contentView;
    table = std::make_shared<ui::TableView> (menuScaled (20.0, 75.0, 607.0, 300.0));
    table->setBackgroundColour (juce::Colours::black);
    table->rowHeight = kRowHeight;
    table->dataSource = this;
    // Centred only now, because the scaled width is not known before; this replaces the x that
    // came from the 20 above.
    table->setFrame (table->getFrame().withX ((content.width() - table->width()) / 2.0));
    // The black band behind the start/stop button; the rows start under it.
    auto band = std::make_shared<ui::View> (menuScaled (0.0, 0.0, 667.0, 77.0));
    band->setBackgroundColour (juce::Colours::black);
    // The order sets what lies on top. The band ends at 77 design points and the table begins at
    // 75, so the band, added later, covers the table's first two points; the button comes last to
    // stay above the band.
    content.addSubview (table);
    content.addSubview (band);
    content.addSubview (btnAutomix);
}

void AutomixMenuViewController::createAndAddBtnAutomix()
{
    btnAutomix = std::make_shared<ui::Button> (menuScaled (0.0, 10.0, 220.0, 50.0));
    btnAutomix->identifier = "automix.start";
    btnAutomix->setSelected (manager.autoMixPlaying());
    auto frame = btnAutomix->getFrame();
    // The x of 0 above is only a start; with a content width of 667 and a button of 220 the button
    // ends up at 223.5.
    btnAutomix->setFrame (frame.withX ((contentView->width() - frame.getWidth()) / 2.0));
    playImage = ui::Image::named ("icon_brws_play_automixsetting");
    stopImage = ui::Image::named ("icon_brws_stop_automixsetting");
    // Without the play image the icon's box falls back to 20 by 20, the size the image is
    // registered with.
    const auto iconSize = ! playImage.isNull() ? playImage.size() : ui::Size { 20.0, 20.0 };
    // The icon stands 60 design points left of the button's centre, scaled
    // as the button and its title are, so the title stays clear of it.
    const double iconOffset = menuScaled (0.0, 0.0, 60.0, 0.0).getWidth();
    // Unscaled, the button is 220 by 50, so an icon of 20 stands at x 110 - 60 = 50 and y 15.
    iconImage = std::make_shared<ui::ImageView> (ui::Rect (btnAutomix->width() / 2.0 - iconOffset, (btnAutomix->height() - iconSize.height) / 2.0,
                                                           iconSize.width, iconSize.height));
    // Both titles are set once and the control's selected state picks between them; the icon and
    // the colours do not follow by themselves and need refreshAutomixButton.
    btnAutomix->setTitle (shell::Texts::get ("Automix_Start"), ui::Control::normal);
    btnAutomix->setTitle (shell::Texts::get ("Automix_Stop"), ui::Control::selected);
    btnAutomix->setTitleColour (kMenuText, ui::Control::normal);
    btnAutomix->setTitleColour (kMenuSelectedTitle, ui::Control::selected);
    btnAutomix->setFont (menuFont (18.0f));
    btnAutomix->borderWidth = 1.5;
    btnAutomix->cornerRadius = 8.0;
    // Must come after iconImage is made, because the refresh uses it without a check.
    refreshAutomixButton();
    btnAutomix->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onAutomixButtonPressed(); });
}

// Takes the icon, background and border from the button's selected flag, not from the manager, so
// the flag has to be right before the call.
void AutomixMenuViewController::refreshAutomixButton()
{
    if (btnAutomix == nullptr)
        return;
    if (btnAutomix->isSelected())
    {
        iconImage->image = stopImage;
        btnAutomix->setBackgroundColour (juce::Colours::black);
        btnAutomix->borderColour = kMenuSelectedTitle;
    }
    else
    {
        iconImage->image = playImage;
        btnAutomix->setBackgroundColour (kMenuIdleButton);
        btnAutomix->borderColour = kMenuIdleBorder;
    }
    btnAutomix->addSubview (iconImage);
    // The image was assigned as a plain field, so a repaint is asked for explicitly.
    iconImage->setNeedsDisplay();
}

void AutomixMenuViewController::onAutomixButtonPressed()
{
    if (manager.autoMixPlaying())
    {
        // Stopping returns early and leaves the menu open, while a successful start closes it.
        manager.stopAutomix();
        return;
    }
    // An empty source: the manager shows its caution and the menu stays.
    if (manager.startAutomix())
        onClose();
}

void AutomixMenuViewController::onClose()
{
    // While the manager shows a message, the close is handed over as its alert block instead of
    // being done under the alert. shared_from_this requires the menu to be owned by a shared_ptr.
    if (manager.isShowingMessage())
        manager.setAlertBlock ([weak = std::weak_ptr<ui::ViewController> (shared_from_this())]
                               {
                                   // The menu may be gone by the time the block runs; the lock
                                   // then gives null and nothing happens.
                                   if (auto menu = std::dynamic_pointer_cast<AutomixMenuViewController> (weak.lock()))
                                       menu->closeSelf();
                               });
    else
        closeSelf();
    // This runs in both cases, also when the close itself is put off: with the start button
    // unselected, the jog header's automix button gets its normal image.
    if (btnAutomix != nullptr && ! btnAutomix->isSelected())
    {
        auto screen = JogMainViewController::sharedInstance();
        // The header view and its button are each checked, since either may be unset.
        if (screen->JogHeaderView_ != nullptr && screen->JogHeaderView_->AutoMixBtn_ != nullptr)
            screen->JogHeaderView_->AutoMixBtn_->setImage (ui::Image::named ("btn_automix_1nrm"), ui::Control::normal);
    }
}

void AutomixMenuViewController::closeSelf()
{
    // Closes only if the menu is itself presented and has nothing presented over it, so a late
    // alert block leaves an open picker alone.
    if (presentedViewController() == nullptr && presentingViewController() != nullptr)
        dismiss (true);
}

void AutomixMenuViewController::didSelectRow()
{
    // Either picker calls this after a tap; the reload reads the target and the timing from the
    // manager again.
    table->reloadData();
}

void AutomixMenuViewController::onbtnshuffle (ui::Button& sender)
{
    // The flag is flipped first, and the flipped state is what gets stored: a tap on an unselected
    // switch stores true.
    sender.setSelected (! sender.isSelected());
    manager.setShuffle (sender.isSelected());
}

void AutomixMenuViewController::onbtnTransition (ui::Button& sender)
{
    // Flips and then stores, in the same order as the shuffle switch.
    sender.setSelected (! sender.isSelected());
    manager.setTransition (sender.isSelected());
}

void AutomixMenuViewController::onSlider (ui::Slider& sender)
{
    // The slider moves freely, but only whole steps are stored: 2.4 becomes 2 and 2.6 becomes 3.
    // Setting the value back makes the thumb snap to the stored step.
    const int step = (int) std::lround (sender.getValue());
    sender.setValue (step);
    manager.setMixLength (step);
}

void AutomixMenuViewController::gotoSelectPlayListView()
{
    // The factory is called once the space under the picker's bar is known. The list gets this
    // menu as a delegate it does not own, so the menu has to outlive it.
    presentPicker (shell::Texts::get ("Automix_SelectAutomixPlaylist"),
                   [this] (ui::Rect frame) { return std::make_shared<AutoMixPlayListView> (frame, this, manager); });
}

void AutomixMenuViewController::gotoTimmerView()
{
    presentPicker (shell::Texts::get ("Automix_MixTiming"),
                   [this] (ui::Rect frame) { return std::make_shared<AutoMixTimmerView> (frame, this, manager); });
}

// Shared by both pickers: wraps the view from makePicker in a plain controller with a bar and a
// close button. makePicker runs before this method returns and is not kept.
void AutomixMenuViewController::presentPicker (const juce::String& pickerTitle, const std::function<std::shared_ptr<ui::View> (ui::Rect)>& makePicker)
{
    auto picker = std::make_shared<ui::ViewController>();
    picker->title = pickerTitle;
    auto view = picker->view();
    // Sized before the bar and the list are made, because both take their width from this view.
    view->setFrame (getView()->getBounds());
    view->setBackgroundColour (juce::Colours::black);
    // The picker under a bar of the menu's look with its title; the bar's
    // button goes back to the menu.
    std::weak_ptr<ui::ViewController> weak = picker;
    // The button sits inside the picker's own view, so a strong pointer here would make the picker
    // keep itself alive.
    auto back = makeCloseButton ("automix.picker.close", [weak]
                                 {
                                     if (auto shown = weak.lock())
                                         shown->dismiss (true);
                                 });
    auto bar = makeNavigationBar (view->width(), pickerTitle, back);
    // The bar comes first because its height sets the list's frame: a bar of 32 in a view of 375
    // leaves 343 points from y 32 down.
    view->addSubview (makePicker ({ 0.0, bar->height(), view->width(), view->height() - bar->height() }));
    view->addSubview (bar);
    present (picker, true);
}

std::shared_ptr<ui::Button> AutomixMenuViewController::switchButton (bool selected, bool withDisabledLook)
{
    const auto on = ui::Image::named ("btn_brws_switch_on"), off = ui::Image::named ("btn_brws_switch_off");
    const auto size = ! off.isNull() ? off.size() : ui::Size { 51.0, 31.0 };
    auto button = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, size.width, size.height));
    button->setImage (off, ui::Control::normal);
    button->setImage (on, ui::Control::selected);
    // The same off and on images serve the disabled states, so a disabled switch still shows its
    // setting. Selected together with disabled is a state of its own and needs its own entry.
    if (withDisabledLook)
    {
        button->setImage (off, ui::Control::disabled);
        button->setImage (on, ui::Control::selected | ui::Control::disabled);
    }
    button->setSelected (selected);
    return button;
}

// Builds a row in two steps: first the lines, title and colours common to all rows, then the
// controls that belong to its key. The settings are read from the manager on each call and none
// are kept in the cell.
std::shared_ptr<ui::TableViewCell> AutomixMenuViewController::cellForRow (ui::TableView& tableView, ui::TableView::IndexPath path)
{
    const auto key = keyOfRow (path.row);
    const auto& items = manager.menuItems();
    const auto found = items.find (key);
    // A key without a menu item gives a blank cell, so the table still gets one for the row.
    if (found == items.end())
        return std::make_shared<ui::TableViewCell> (juce::String());
    const auto& item = found->second;

    std::shared_ptr<ui::TableViewCell> cell;
    // Only rows of style 0 come from the reuse pool; rows of other styles get a new cell with an
    // empty identifier.
    if (item.cellStyle == 0)
        cell = tableView.dequeueReusableCell ("defaultCell");
    if (cell == nullptr)
        cell = std::make_shared<ui::TableViewCell> (item.cellStyle == 0 ? "defaultCell" : "");
    // A reused cell still holds the lines, labels and controls of its earlier row, which would
    // pile up under the new ones. The loop walks a copy because removing a child changes the
    // cell's own list. The cell's two built-in labels stay.
    for (auto& child : std::vector<std::shared_ptr<ui::View>> (cell->subviews()))
        if (child != cell->textLabel && child != cell->detailLabel)
            child->removeFromSuperview();

    const double tableWidth = tableView.width();
    // These members are replaced for each row, so after a reload they refer to the lines of the
    // row built last; the earlier lines live on in their cells.
    hiddenSeparateHeader = std::make_shared<ui::View>();
    hiddenSeparate = std::make_shared<ui::View>();
    hiddenSeparateHeader->setBackgroundColour (kMenuRowLine);
    hiddenSeparate->setBackgroundColour (kMenuRowLine);
    cell->addSubview (hiddenSeparateHeader);
    cell->addSubview (hiddenSeparate);
    cell->selectedColour = juce::Colours::transparentBlack;
    cell->setBackgroundColour (juce::Colours::black);
    // The built-in text label stays empty because the title is a separate label with a fixed
    // frame. The detail text is cleared too, as only the mix row fills it and a reused cell may
    // still carry it.
    cell->textLabel->setText ({});
    cell->detailLabel->setFont (menuFont (16.0f));
    cell->detailLabel->setTextColour (kMenuText);
    cell->detailLabel->setText ({});

    // The row labels span y 1 to 50, which keeps them clear of the lines at 0 and 51.
    auto titleLabel = menuRowLabel ({ 0.0, 1.0, 200.0, 49.0 }, juce::Justification::centredLeft, juce::Colours::black);
    titleLabel->setText (item.title);
    titleLabel->identifier = "automix.row.title." + key;
    cell->addSubview (titleLabel);

    // These helpers capture by reference and are used only during this call; none of them may be
    // stored in a handler.
    const auto fullLine = [&] (ui::View& line, double y) { line.setFrame ({ 0.0, y, tableWidth, 1.0 }); };
    // The line between grouped rows starts 150 points left of the middle and always ends 40 points
    // past the right edge: at a width of 607 it runs from 153.5 to 647.
    const auto groupLine = [&] (ui::View& line) { line.setFrame ({ tableWidth / 2.0 - 150.0, 51.0, tableWidth / 2.0 + 190.0, 1.0 }); };
    const auto addSubTitle = [&]
    {
        auto sub = menuRowLabel ({ 200.0, 1.0, 130.0, 49.0 }, juce::Justification::centredLeft, juce::Colours::black);
        sub->setText (item.subTitle);
        sub->identifier = "automix.row.subtitle." + key;
        cell->addSubview (sub);
    };
    const auto placeAccessory = [&] (std::shared_ptr<ui::View> accessory)
    {
        // Set 10 points in from the right and centred in the row: a switch of 51 in a table of 607
        // stands at x 546.
        accessory->setFrame (accessory->getFrame().withPosition (tableWidth - accessory->width() - 10.0, (kRowHeight - accessory->height()) / 2.0));
        cell->addSubview (accessory);
    };

    // The key also decides the lines. Of the branches below, only playlist and shuffle show the
    // upper line; mix and length have the shorter group line below them, which marks them as
    // belonging with the next row.
    if (key == AutoMixManager::kKeyPlaylist)
    {
        fullLine (*hiddenSeparateHeader, 0.0);
        hiddenSeparate->setHidden (true);
        // The value runs from x 200 to 40 points short of the right edge, 367 wide in a table of
        // 607; a longer title is clipped there.
        auto value = menuRowLabel ({ 200.0, 1.0, tableWidth - 40.0 - 200.0, 49.0 }, juce::Justification::centredRight, juce::Colours::transparentBlack);
        value->clipsToBounds = true;
        value->identifier = "automix.row.value";
        // Target 0 has no list behind it, so the fixed all-tracks text is shown and the manager's
        // title is not asked for.
        value->setText (manager.mixTarget() == 0 ? shell::Texts::get ("Automix_AllTracks") : manager.automixListTitle());
        cell->addSubview (value);
    }
    else if (key == AutoMixManager::kKeyShuffle)
    {
        fullLine (*hiddenSeparateHeader, 0.0);
        fullLine (*hiddenSeparate, 51.0);
        shuffleButton = switchButton (manager.isOnShuffle(), true);
        shuffleButton->identifier = "automix.shuffle";
        // The handler receives a plain Control. The cast holds because this handler is attached to
        // a ui::Button only.
        shuffleButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control& c, ui::Control::Event) { onbtnshuffle (static_cast<ui::Button&> (c)); });
        placeAccessory (shuffleButton);
    }
    else if (key == AutoMixManager::kKeyMix)
    {
        hiddenSeparateHeader->setHidden (true);
        groupLine (*hiddenSeparate);
        addSubTitle();
        // The mix row shows the current timing, whose texts belong to the timing item. at() throws
        // if that item is missing, so the two have to be present together. If no value matches,
        // the detail text stays empty.
        const auto& timing = items.at (AutoMixManager::kKeyTimmer).valueList;
        const int current = manager.mixTiming();
        for (const auto& [value, text] : timing)
            if ((int) value == current)
                cell->detailLabel->setText (text);
        // Begins at 330, where the subtitle ends (200 + 130), and stops 30 short of the right
        // edge: 247 wide at 607.
        cell->detailLabel->setFrame ({ 330.0, 1.0, tableWidth - 330.0 - 30.0, 49.0 });
        cell->detailLabel->setJustification (juce::Justification::centredRight);
    }
    else if (key == AutoMixManager::kKeyLife)
    {
        hiddenSeparateHeader->setHidden (true);
        groupLine (*hiddenSeparate);
        addSubTitle();
        const double w = menuScaled (0.0, 0.0, 222.0, 51.0).getWidth();
        // The holder groups the slider and its two end labels, so placeAccessory can position them
        // as one view.
        auto holder = std::make_shared<ui::View> (ui::Rect (0.0, 0.0, w, 51.0));
        lengthSlider = std::make_shared<ui::Slider> (ui::Rect (0.0, 6.0, w, 45.0));
        lengthSlider->identifier = "automix.length";
        // The range gives onSlider its five steps, 0 to 4, and is in place before the stored
        // length is set.
        lengthSlider->minimumValue = 0.0;
        lengthSlider->maximumValue = 4.0;
        lengthSlider->setValue (manager.mixLength());
        lengthSlider->minimumTrackColour = kMenuSliderTint;
        lengthSlider->addTarget (ui::Control::valueChanged, [this] (ui::Control& c, ui::Control::Event) { onSlider (static_cast<ui::Slider&> (c)); });
        holder->addSubview (lengthSlider);
        const auto labelSize = menuScaled (0.0, 0.0, 50.0, 15.0);
        for (const bool shortEnd : { true, false })
        {
            // The short label starts at the left end and the long one finishes at the right end:
            // unscaled, with a width of 222 and labels of 50, the second starts at 172.
            auto label = std::make_shared<ui::Label> (ui::Rect (shortEnd ? 0.0 : w - labelSize.getWidth(), 0.0, labelSize.getWidth(), labelSize.getHeight()));
            label->setFont (menuFont (10.0f));
            label->setTextColour (kMenuText);
            label->setJustification (shortEnd ? juce::Justification::centredLeft : juce::Justification::centredRight);
            label->setText (shell::Texts::get (shortEnd ? "Automix_MixLengthShort" : "Automix_MixLengthLong"));
            holder->addSubview (label);
        }
        placeAccessory (holder);
    }
    else if (key == AutoMixManager::kKeyTransition)
    {
        hiddenSeparateHeader->setHidden (true);
        fullLine (*hiddenSeparate, 51.0);
        addSubTitle();
        // Unlike the shuffle switch, this one is made without images for the disabled states.
        transitionButton = switchButton (manager.isOnTransition(), false);
        transitionButton->identifier = "automix.transition";
        transitionButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control& c, ui::Control::Event) { onbtnTransition (static_cast<ui::Button&> (c)); });
        placeAccessory (transitionButton);
    }
    return cell;
}

void AutomixMenuViewController::didSelectRow (ui::TableView& tableView, ui::TableView::IndexPath path)
{
    tableView.selectRow (std::nullopt);
    // Only the playlist and mix rows open a picker. A tap on another row does nothing more, as
    // those settings are changed through the switch or slider in the row.
    if (const auto key = keyOfRow (path.row); key == AutoMixManager::kKeyPlaylist)
        gotoSelectPlayListView();
    else if (key == AutoMixManager::kKeyMix)
        gotoTimmerView();
}

} // namespace deck
