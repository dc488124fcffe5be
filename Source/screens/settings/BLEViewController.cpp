#include "BLEViewController.h"
#include "SettingsTableStyle.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/controller/DeviceManager.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/UIImageQLVEX.h"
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

// The screen's view: the table fills it; the no-adapter text lies on top.
class BleRoot : public ui::View
{
public:
    void layoutSubviews() override
    {
        for (auto& child : subviews())
            child->setFrame (getBounds());
    }
    juce::String typeName() const override { return "BLEView"; }
};
} // namespace

bool BLEViewController::isDisconnectOperation_ = false;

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
    indicator->setFrame ({ 0.0, 0.0, kBleIndicatorSize, kBleIndicatorSize });
    indicator->setCenter (getBounds().getCentre());
}

BLEGuideView::BLEGuideView (ui::Rect frame)
    : ui::View (frame), image (std::make_shared<ui::ImageView>()), descriptionLabel (std::make_shared<ui::Label>())
{
    image->image = shell::UIImageQLVEX::checkImageName ("img_tutorial_KZT410");
    image->mode = ui::ImageView::Mode::aspectFit;
    addSubview (image);
    descriptionLabel->setText (platform::LocalizedString::get ("Settings_ConnectKZT410_howtodisconnect"));
    descriptionLabel->setNumberOfLines (0);
    descriptionLabel->setTextColour (kBleGuideText);
    descriptionLabel->setJustification (juce::Justification::centredLeft);
    descriptionLabel->setFont (shell::AppFont::fontWithFontID (3, 11.0 * shell::SizeCompatibility::GetScreenSize().width / 667.0));
    addSubview (descriptionLabel);
    layoutSubviews();
}

void BLEGuideView::layoutSubviews()
{
    const double w = width();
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
    leave();
    central.setChangeCallback (nullptr);
    if (tableView != nullptr)
        tableView->dataSource = nullptr;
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
    root->addSubview (noAdapterLabel);
    return root;
}

void BLEViewController::viewDidLoad()
{
    indicatorView = std::make_shared<IndicatorView>();
    indicatorView->identifier = "BLEIndicatorView";
    indicatorView->setHidden (true);
    auto* host = navigationController != nullptr ? navigationController->view().get() : view().get();
    host->addSubview (indicatorView);
    host->bringSubviewToFront (indicatorView.get());
    title = platform::LocalizedString::get ("Settings_ConnectKZT410");
    tutorial::TutorialView::pairingScreenLoaded (*view());
    central.setChangeCallback ([this] { reloadDevices(); });
    const bool adapter = central.hasAdapter();
    noAdapterLabel->setHidden (adapter);
    if (adapter)
        central.startScan();
    reloadDevices();
}

void BLEViewController::viewWillDisappear (bool)
{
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
    if (isViewLoaded())
        central.stopScan();
}

void BLEViewController::reloadDevices()
{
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
    if (const auto under = pending.find (device.identifier); under != pending.end())
        return under->second ? kConnectingText : kDisconnectingText;
    return device.connected ? kConnectedText : kIdleText;
}

std::shared_ptr<ui::TableViewCell> BLEViewController::cellForRow (ui::TableView& table, ui::TableView::IndexPath path)
{
    auto cell = table.dequeueReusableCell (kBleCellIdentifier);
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
    if (pending.count (device.identifier) == 0)
    {
        const bool connecting = ! device.connected;
        pending[device.identifier] = connecting;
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
    isDisconnectOperation_ = false;
    if (connectedDeviceName != nullptr && connectedDeviceName().equalsIgnoreCase (kBleEntryController))
        isDisconnectOperation_ = true;
    tutorial::TutorialView::pairingDevicePicked (*view());
    if (! editing)
    {
        startTimer();
        startIndicator();
    }
}

void BLEViewController::startTimer()
{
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
    if ((double) countOfTimer * kTimerInterval > 1.0)
    {
        stopTimer();
        checkDeviceConnection();
    }
}

void BLEViewController::checkDeviceConnection()
{
    stopIndicator();
}

void BLEViewController::startIndicator()
{
    if (indicatorView == nullptr)
        return;
    if (auto* host = indicatorView->superview())
        indicatorView->setFrame (host->getBounds());
    indicatorView->setHidden (false);
    indicatorView->layoutSubviews();
    indicatorView->indicator->startAnimating();
}

void BLEViewController::stopIndicator()
{
    if (indicatorView == nullptr)
        return;
    if (indicatorView->indicator->isAnimating())
        indicatorView->indicator->stopAnimating();
    indicatorView->setHidden (true);
}

} // namespace settings
