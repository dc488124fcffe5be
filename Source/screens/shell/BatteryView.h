#pragma once

#include "Source/Platform/UI/ShapeViews.h"

namespace shell
{

// The battery indicator of the deck header: a battery icon by level (five
// steps) and a charge mark while charging or full. It keeps the device's
// battery monitoring on while it exists and follows its notifications.
// A machine without a battery (level −1, never known) shows nothing.
//
// Threads: the main thread.
class BatteryView : public ui::ImageView
{
public:
    BatteryView();
    explicit BatteryView (ui::Rect frame);
    ~BatteryView() override;

    void setFrame (ui::Rect newFrame) override;

    // Reads the device's level: a known one (0 or more) is stored and drawn.
    void updateBatteryLevel();
    // Reads the device's state: a new one is stored and drawn.
    void updateChargState();
    void notificationBatteryStateChanged();
    void notificationBatteryLevelChanged();
    // The battery icon for `level` (0 to 1; above 1 leaves it as it is) and
    // the charge mark for the stored state.
    void setBatteryImage (double level);

    int batteryState() const { return batteryState_; }
    void setBatteryState (int state) { batteryState_ = state; }
    double batteryLevel() const { return batteryLevel_; }
    void setBatteryLevel (double level) { batteryLevel_ = level; }

    // The image names shown: "icon_battery_0" to "icon_battery_4" (empty
    // while none), and "icon_battery_charge" or empty.
    const juce::String& batteryImageName() const { return batteryImageName_; }
    const juce::String& chargeImageName() const { return chargeImageName_; }

    // The battery icon's number for a level: 0 to 4, or −1 above 1.
    static int iconNumber (double level);

    std::shared_ptr<ui::ImageView> batteryIcon;
    std::shared_ptr<ui::ImageView> chargeIcon;

    juce::String typeName() const override { return "BatteryView"; }

private:
    int batteryState_ = 0;
    double batteryLevel_ = 0.0;
    bool levelKnown = false;
    juce::String batteryImageName_, chargeImageName_;
};

} // namespace shell
