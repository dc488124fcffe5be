/*
 * Lists the devices of the BLE MIDI central in a table and turns a tap into a connect or
 * disconnect request. The central's change callback and the end of a request both lead to
 * reloadDevices, which copies the device list and redraws the rows. Requests under way are kept
 * apart from that list and decide the row text until they end. The busy cover runs on its own
 * timer and does not wait for the outcome of a request. The central outlives the screen's use of
 * it, so the destructor stops the scan and takes back the callback.
 */
#include "BLEViewController.h"
#include "SettingsTableStyle.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/controller/DeviceManager.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/UIImageQLVEX.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/tutorial/TutorialView.h"

#include <algorithm>

namespace settings
{
namespace
{
constexpr const char* kBleEntryController = "KZT-410";
constexpr const char* kBleCellIdentifier = "BLEDevice";
constexpr double kBleIndicatorSize = 80.0;
const juce::Colour kBleGuideText (100, 100, 100);

// The tutorial's text box on the screen (kept when the balloons go).
constexpr int kBleTutorialBoxTag = 2;

// The screen's view: the table fills it; the no-adapter text lies on top;
// the tutorial's box is centred at the top; its balloons keep their
// frames.
class BleRoot : public ui::View
{
public:
    // Children are told apart by tag: those with tag 0 fill the view, and a child with a tag not
    // handled here keeps its frame. A box 240 wide in a view 667 wide is put at x = 213.5. A new
    // child that should not fill the screen needs a tag of its own.
    void layoutSubviews() override
    {
        for (auto& child : subviews())
            if (child->tag == 0)
                child->setFrame (getBounds());
            else if (child->tag == kBleTutorialBoxTag)
                child->setFrame ({ (width() - child->width()) / 2.0, 5.0, child->width(), child->height() });
    }
    juce::String typeName() const override { return "BLEView"; }
};

// The entry controller seen from above, where the application has no
// picture of that name: a dark body with two jog wheels, pads under them
// and the mixer's knobs and faders between.
void registerGuideImage()
{
    // A picture the application already has under this name wins over the drawn one.
    if (! ui::Image::named ("img_tutorial_KZT410").isNull())
        return;
    ui::Image::registerNamed ("img_tutorial_KZT410", { 284.0, 156.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        // One factor, taken from the width, scales both axes, so the shapes keep their
        // proportions. At a width of 142 it is 0.5, and the body of 280 by 152 is drawn 140 by 76.
        const float u = area.getWidth() / 284.0f;
        const auto at = [&] (float x, float y, float w, float h) { return juce::Rectangle<float> (area.getX() + x * u, area.getY() + y * u, w * u, h * u); };
        g.setColour (juce::Colour (38, 38, 42));
        g.fillRoundedRectangle (at (2, 2, 280, 152), 10.0f * u);
        g.setColour (juce::Colour (90, 90, 96));
        g.drawRoundedRectangle (at (2, 2, 280, 152), 10.0f * u, 1.5f * u);
        // The two halves mirror each other about x = 142: the wheels cover 14 to 106 and 178 to
        // 270, and the space between is left for the mixer.
        for (const float x : { 14.0f, 178.0f })
        {
            // Jog wheel, its ring and centre.
            g.setColour (juce::Colour (70, 70, 76));
            g.fillEllipse (at (x, 14, 92, 92));
            g.setColour (juce::Colour (150, 150, 158));
            g.drawEllipse (at (x + 4, 18, 84, 84), 2.0f * u);
            g.setColour (juce::Colour (28, 28, 30));
            g.fillEllipse (at (x + 30, 44, 32, 32));
            // Four pads, play and cue.
            for (int pad = 0; pad < 4; ++pad)
            {
                g.setColour (juce::Colour (103, 92, 255));
                // The pads start 23 apart and are 20 wide, so the fourth ends at x + 89, within
                // the wheel's 92.
                g.fillRoundedRectangle (at (x + (float) pad * 23.0f, 114, 20, 14), 2.0f * u);
            }
            g.setColour (juce::Colour (120, 200, 120));
            g.fillEllipse (at (x, 133, 14, 14));
            g.setColour (juce::Colour (230, 160, 60));
            g.fillEllipse (at (x + 20, 133, 14, 14));
        }
        // Mixer: three knobs a channel, channel faders, crossfader.
        g.setColour (juce::Colour (200, 200, 206));
        for (int row = 0; row < 3; ++row)
            for (const float x : { 118.0f, 152.0f })
                g.fillEllipse (at (x, 16.0f + (float) row * 20.0f, 14, 14));
        // The slots are painted before the caps so that the caps lie on top. A slot at 123 with
        // width 4 has its middle at 125, the same as the knob at 118 with width 14.
        g.setColour (juce::Colour (20, 20, 22));
        for (const float x : { 123.0f, 157.0f })
            g.fillRect (at (x, 80, 4, 40));
        g.fillRect (at (122, 136, 40, 4));
        g.setColour (juce::Colour (230, 230, 230));
        for (const float x : { 118.0f, 152.0f })
            g.fillRect (at (x, 92, 14, 6));
        g.fillRect (at (139, 130, 6, 16));
    });
}

// The deck screen's tutorial while one runs.
std::shared_ptr<tutorial::TutorialView> runningTutorial()
{
    // The cast gives null both when the deck screen holds no tutorial and when it holds a view of
    // another kind, so callers need only one test.
    return std::dynamic_pointer_cast<tutorial::TutorialView> (deck::JogMainViewController::sharedInstance()->tutorialView_);
}
} // namespace

//==============================================================================
IndicatorView::IndicatorView (ui::Rect frame) : ui::View (frame), indicator (std::make_shared<ui::ActivityIndicator>())
{
    setBackgroundColour (juce::Colours::black.withAlpha (0.5f));
    indicator->identifier = "BLEIndicator";
    indicator->lineWidth = 4.0f;
    indicator->reach = 0.6f;
    addSubview (indicator);
}

void IndicatorView::layoutSubviews()
{
    // The size is set before the centre, since centring depends on it. In a cover of 667 by 375
    // the spinner's corner lands at 293.5, 147.5.
    indicator->setFrame ({ 0.0, 0.0, kBleIndicatorSize, kBleIndicatorSize });
    indicator->setCenter (getBounds().getCentre());
}

BLEGuideView::BLEGuideView (ui::Rect frame)
    : ui::View (frame), image (std::make_shared<ui::ImageView>()), descriptionLabel (std::make_shared<ui::Label>())
{
    // Has to come before the look-up by name below, which otherwise might find no picture.
    registerGuideImage();
    image->image = shell::UIImageQLVEX::checkImageName ("img_tutorial_KZT410");
    image->mode = ui::ImageView::Mode::aspectFit;
    addSubview (image);
    descriptionLabel->setText (platform::LocalizedString::get ("Settings_ConnectKZT410_howtodisconnect"));
    descriptionLabel->setNumberOfLines (0);
    descriptionLabel->setTextColour (kBleGuideText);
    descriptionLabel->setJustification (juce::Justification::centredLeft);
    // The text grows with the screen: 11 points at a width of 667, 22 at 1334.
    descriptionLabel->setFont (shell::AppFont::fontWithFontID (3, 11.0 * shell::SizeCompatibility::GetScreenSize().width / 667.0));
    addSubview (descriptionLabel);
    layoutSubviews();
}

void BLEGuideView::layoutSubviews()
{
    const double w = width();
    // Picture and text share the width 30 to 70, so at 667 they take about 200 and 467. Both end
    // at y = 100, the height that viewForFooter gives this view.
    image->setFrame ({ 0.0, 10.0, w * (double) 0.3f, 90.0 });
    descriptionLabel->setFrame ({ w * (double) 0.3f, 10.0, w * (double) 0.7f, 90.0 });
}

//==============================================================================
BLEViewController::BLEViewController (platform::BleMidiCentral& centralIn) : central (centralIn)
{
    connectedDeviceName = [] { return djplay::DeviceManager::getInstance().getConnectedDeviceName(); };
}

BLEViewController::~BLEViewController()
{
    // Done while the views still exist, because stopping the cover works on indicatorView.
    leave();
    // The callback captures this object, and the central may go on reporting changes after the
    // screen has gone.
    central.setChangeCallback (nullptr);
    if (tableView != nullptr)
        tableView->dataSource = nullptr;
    // The cover may hang in the navigation controller's view, which does not go away with this
    // screen, so it has to be taken out by hand.
    if (indicatorView != nullptr)
        indicatorView->removeFromSuperview();
}

std::shared_ptr<ui::View> BLEViewController::loadView()
{
    auto root = std::make_shared<BleRoot>();
    tableView = std::make_shared<ui::TableView>();
    tableView->setBackgroundColour (SettingsTableStyle::tableBackground());
    tableView->dataSource = this;
    root->addSubview (tableView);
    noAdapterLabel = std::make_shared<ui::Label>();
    noAdapterLabel->identifier = "BLENoAdapter";
    noAdapterLabel->setText (kNoAdapterText);
    noAdapterLabel->setJustification (juce::Justification::centred);
    noAdapterLabel->setTextColour (kBleGuideText);
    noAdapterLabel->setFont (shell::AppFont::fontWithFontID (3, 15.0));
    noAdapterLabel->setHidden (true);
    // Added after the table so that the text lies over it. It stays hidden until viewDidLoad knows
    // whether there is an adapter.
    root->addSubview (noAdapterLabel);
    return root;
}

void BLEViewController::viewDidLoad()
{
    indicatorView = std::make_shared<IndicatorView>();
    indicatorView->identifier = "BLEIndicatorView";
    indicatorView->setHidden (true);
    // Hosted by the navigation's view where there is one, so that the cover lies over the whole
    // navigation and not just this screen's content.
    auto* host = navigationController != nullptr ? navigationController->view().get() : view().get();
    host->addSubview (indicatorView);
    host->bringSubviewToFront (indicatorView.get());
    title = platform::LocalizedString::get ("Settings_ConnectKZT410");
    // Tested once, when the view loads: a tutorial that starts later gets no instruction box here.
    if (runningTutorial() != nullptr)
    {
        // The set-up's instruction at the top of the screen.
        tutorialBox = tutorial::TutorialView::makeBaseLabel (13);
        // The tag makes the root view centre the box; the x of 0 set below is only a starting
        // value.
        tutorialBox->tag = kBleTutorialBoxTag;
        const auto size = shell::SizeCompatibility::SizeMake (240.0, 40.0);
        tutorialBox->setFrame ({ 0.0, 5.0, size.width, size.height });
        tutorialBox->setNumberOfLines (1);
        tutorialBox->setText (platform::LocalizedString::get ("TutorialSetupKZT410_05Word01"));
        view()->addSubview (tutorialBox);
        view()->setNeedsLayout();
    }
    // Set before the scan starts, so that a device found at once already refreshes the table.
    central.setChangeCallback ([this] { reloadDevices(); });
    const bool adapter = central.hasAdapter();
    noAdapterLabel->setHidden (adapter);
    if (adapter)
        central.startScan();
    // Also runs without an adapter, so the rows match whatever the central reports in that case.
    reloadDevices();
}

void BLEViewController::viewWillDisappear (bool)
{
    // Only the cover goes at this point. The timer may still tick until the screen has
    // disappeared, and its end merely hides the cover again.
    stopIndicator();
}

void BLEViewController::viewDidDisappear (bool)
{
    stopTimer();
}

void BLEViewController::leave()
{
    stopIndicator();
    stopTimer();
    // The scan is started only in viewDidLoad, so a screen whose view was never loaded has none to
    // stop. Merely disappearing does not stop the scan; only the destructor gets here.
    if (isViewLoaded())
        central.stopScan();
}

void BLEViewController::reloadDevices()
{
    // The list is copied first, because the clean-up below compares against the new rows. If A and
    // B are pending and only B is still listed, A is dropped and B keeps its state.
    rows = central.devices();
    // A device gone from the list has nothing under way any more.
    for (auto it = pending.begin(); it != pending.end();)
        it = std::any_of (rows.begin(), rows.end(), [&] (const platform::BleMidiDevice& d) { return d.identifier == it->first; }) ? std::next (it)
                                                                                                                                  : pending.erase (it);
    if (tableView != nullptr)
        tableView->reloadData();
}

juce::String BLEViewController::rowStateText (int row) const
{
    if (row < 0 || row >= (int) rows.size())
        return {};
    const auto& device = rows[(size_t) row];
    // A request under way outranks the connected flag, so a device being disconnected reads
    // "Disconnecting..." although it still counts as connected.
    if (const auto under = pending.find (device.identifier); under != pending.end())
        return under->second ? kConnectingText : kDisconnectingText;
    return device.connected ? kConnectedText : kIdleText;
}

std::shared_ptr<ui::TableViewCell> BLEViewController::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    auto cell = table.dequeueReusableCell (kBleCellIdentifier);
    // The table has no spare cell to hand out at first, so one is made under the same identifier
    // and can be reused later.
    if (cell == nullptr)
        cell = std::make_shared<ui::TableViewCell> (kBleCellIdentifier);
    cell->setBackgroundColour (SettingsTableStyle::cellBackground());
    cell->textLabel->setTextColour (juce::Colours::black);
    cell->detailLabel->setTextColour (kBleGuideText);
    if (path.row < (int) rows.size())
    {
        cell->textLabel->setText (rows[(size_t) path.row].name);
        cell->detailLabel->setText (rowStateText (path.row));
    }
    return cell;
}

std::shared_ptr<ui::View> BLEViewController::viewForFooter (ui::TableView& table, int)
{
    // Starting at 10 with a height of 100, the guide fills the 110 points that heightForFooter
    // reserves.
    return std::make_shared<BLEGuideView> (ui::Rect (0.0, 10.0, table.width(), 100.0));
}

void BLEViewController::selectRow (int row)
{
    if (tableView != nullptr)
        tableView->selectRow (std::nullopt);
    if (row < 0 || row >= (int) rows.size())
        return;
    // What the platform's screen does with the tap: connect, or disconnect
    // a connected device; the outcome leaves the row idle or connected.
    const auto device = rows[(size_t) row];
    // A second tap on a device with a request under way sends no new one, but the steps after this
    // block still run and the cover starts afresh.
    if (pending.count (device.identifier) == 0)
    {
        const bool connecting = ! device.connected;
        // Recorded before the request is made. If the central answered at once and the entry were
        // written afterwards, nothing would remove it and the row would stay busy.
        pending[device.identifier] = connecting;
        // The answer may come after the screen is gone; the weak pointer has then expired and this
        // object is not touched. The result itself is not looked at, since the list read again
        // shows whether the device is connected.
        const auto done = [this, id = device.identifier, alive = std::weak_ptr<bool> (alive)] (platform::BleMidiCentral::Result) {
            if (alive.expired())
                return;
            pending.erase (id);
            reloadDevices();
        };
        if (connecting)
            central.connect (device.identifier, done);
        else
            central.disconnect (device.identifier, done);
        if (tableView != nullptr)
            tableView->reloadData();
    }
    auto& deckScreen = *deck::JogMainViewController::sharedInstance();
    // Cleared on every accepted tap and then set by the connected controller's name, compared
    // without regard to case. The name of the tapped row plays no part in the test.
    deckScreen.isDisconnectOperation_ = false;
    if (connectedDeviceName != nullptr && connectedDeviceName().equalsIgnoreCase (kBleEntryController))
        deckScreen.isDisconnectOperation_ = true;
    if (auto tutorialView = runningTutorial())
    {
        // A Bluetooth controller is being paired during the set-up.
        tutorialView->selectMenuNum = -1;
        // The earlier balloon is removed first; otherwise repeated taps would pile up balloons on
        // the screen.
        tutorial::TutorialView::deleteFukiLabel (*view());
        const auto at = shell::SizeCompatibility::PointMake_addSafeArea (10.0, 0.0);
        tutorialView->createFukiLabel ({ 200.0, 35.0 }, { at.x, at.y, 0.0, 0.0 },
                                       platform::LocalizedString::get ("TutorialSetupKZT410_03Word01"), 1, false, *view());
    }
    if (! editing)
    {
        startTimer();
        startIndicator();
    }
}

void BLEViewController::startTimer()
{
    // A tap during a running countdown starts it again from zero, and there is only one timer at a
    // time.
    stopTimer();
    countOfTimer = 0;
    timer = ui::Timer::scheduled (kTimerInterval, true, [this] (ui::Timer&) { onTimer(); });
}

void BLEViewController::stopTimer()
{
    if (timer != nullptr && timer->isValid())
        timer->invalidate();
    timer = nullptr;
    countOfTimer = 0;
}

void BLEViewController::onTimer()
{
    ++countOfTimer;
    // The interval is 0.1f widened to double, slightly more than 0.1, so ten ticks give about
    // 1.000000015 and pass the limit. With an exact 1.0 after ten ticks the comparison would fail
    // and an eleventh tick would be needed.
    if ((double) countOfTimer * kTimerInterval > 1.0)
    {
        stopTimer();
        checkDeviceConnection();
    }
}

// Only ends the cover and asks nothing about the connection. A row can still read "Connecting..."
// after this, until its request ends.
void BLEViewController::checkDeviceConnection()
{
    stopIndicator();
}

void BLEViewController::startIndicator()
{
    if (indicatorView == nullptr)
        return;
    // The size is taken from the host each time the cover is shown, because the host may have
    // changed since the last time.
    if (auto* host = indicatorView->superview())
        indicatorView->setFrame (host->getBounds());
    indicatorView->setHidden (false);
    // Laid out directly so that the spinner is centred in the new frame before it starts to turn.
    indicatorView->layoutSubviews();
    indicatorView->indicator->startAnimating();
}

void BLEViewController::stopIndicator()
{
    // The cover exists only once the view has loaded, while the destructor comes through here in
    // either case.
    if (indicatorView == nullptr)
        return;
    if (indicatorView->indicator->isAnimating())
        indicatorView->indicator->stopAnimating();
    indicatorView->setHidden (true);
}

} // namespace settings
