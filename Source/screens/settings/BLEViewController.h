#pragma once

#include "Source/Platform/BleMidi/BleMidiCentral.h"
#include "Source/Platform/UI/ActivityIndicator.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/Timer.h"
#include "Source/Platform/UI/ViewController.h"

#include <map>

namespace ui
{
class NavigationController;
}

namespace settings
{

// The busy cover of the pairing screen: black at 50 %, the spinner of
// 80 × 80 points in its centre.
class IndicatorView : public ui::View
{
public:
    explicit IndicatorView (ui::Rect frame = {});
    void layoutSubviews() override;
    std::shared_ptr<ui::ActivityIndicator> indicator;
};

// The guide under the device list: the controller's picture and how to
// disconnect it.
class BLEGuideView : public ui::View
{
public:
    explicit BLEGuideView (ui::Rect frame = {});
    void layoutSubviews() override;
    std::shared_ptr<ui::ImageView> image;
    std::shared_ptr<ui::Label> descriptionLabel;
};

// Pairing the entry controller over Bluetooth LE MIDI: our own table of the
// BLE-MIDI devices the platform's central finds (Platform/BleMidi); a tap
// connects a device or disconnects a connected one. A connected device
// becomes a MIDI port that the controller layer takes as a plugged-in
// controller. After each tap a busy cover shows for about a second (ten
// ticks of 0.1 s). A tap on the connected "KZT-410" marks the coming
// disconnection as the user's own on the deck screen (which then shows no
// caution for it); any other tap clears the mark. While the tutorial's
// set-up runs, the screen shows its instruction and a balloon after a tap.
// Without a Bluetooth adapter the screen says so.
//
// Leaving the screen (its end) stops the cover, the timer and the scan.
//
// Threads: the main thread only.
class BLEViewController : public ui::ViewController, private ui::TableView::DataSource
{
public:
    static constexpr double kTimerInterval = (double) 0.1f; // 0.10000000149011612 s
    static constexpr const char* kNoAdapterText = "Bluetooth is not available: no adapter was found.";
    static constexpr const char* kConnectedText = "Connected";
    static constexpr const char* kConnectingText = "Connecting...";
    static constexpr const char* kDisconnectingText = "Disconnecting...";
    static constexpr const char* kIdleText = "Not Connected";

    explicit BLEViewController (platform::BleMidiCentral& central = platform::BleMidiCentral::get());
    ~BLEViewController() override;

    // The navigation the screen is pushed on (not owned; may be null: the
    // cover then lies over the screen's own view).
    ui::NavigationController* navigationController = nullptr;
    // The connected controller's name; the device manager's by default.
    std::function<juce::String()> connectedDeviceName;
    // The table's editing mode: taps then show no cover.
    bool editing = false;

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::Label> noAdapterLabel;
    // The tutorial's instruction while its set-up runs.
    std::shared_ptr<ui::Label> tutorialBox;
    std::shared_ptr<IndicatorView> indicatorView;
    std::shared_ptr<ui::Timer> timer;
    int countOfTimer = 0;

    // The rows: the central's devices as last read.
    const std::vector<platform::BleMidiDevice>& devices() const { return rows; }
    // What a row shows beside the name.
    juce::String rowStateText (int row) const;
    // A tap on a row.
    void selectRow (int row);
    // The device list read again.
    void reloadDevices();

    void startTimer();
    void stopTimer();
    void onTimer();
    void checkDeviceConnection();
    void startIndicator();
    void stopIndicator();

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear (bool animated) override;
    void viewDidDisappear (bool animated) override;

private:
    int numberOfRows (ui::TableView&, int) override { return (int) rows.size(); }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override;
    double heightForFooter (ui::TableView&, int) override { return 110.0; }
    std::shared_ptr<ui::View> viewForFooter (ui::TableView& table, int section) override;
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override { selectRow (path.row); }
    void leave();

    platform::BleMidiCentral& central;
    std::vector<platform::BleMidiDevice> rows;
    // Devices with a connect (true) or disconnect (false) under way.
    std::map<juce::String, bool> pending;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace settings
