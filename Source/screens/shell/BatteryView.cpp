/*
 * Draws a battery picture and a charge mark and keeps them in step with the device. The
 * constructor registers the pictures, turns monitoring on, takes a first reading and then listens
 * for the two change notifications; the destructor ends the monitoring and the listening. Readings
 * go into batteryLevel_, batteryState_ and levelKnown, and setBatteryImage turns these three into
 * images. Until a level of 0 or more has been read, both icons stay empty.
 */
#include "BatteryView.h"

#include "Source/Platform/Foundation/BatteryMonitor.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Image.h"

namespace shell
{
namespace
{
// The battery art: an outline with a terminal, filled for `bars` of four.
ui::Image::Recipe batteryRecipe (int bars)
{
    // The recipe holds `bars` by value, so it can be run long after this function has returned.
    // All measures are shares of the area, and the picture scales with it.
    return [bars] (juce::Graphics& g, juce::Rectangle<float> a) {
        const auto body = juce::Rectangle<float> (a.getX() + a.getWidth() * 0.1f, a.getY() + a.getHeight() * 0.3f,
                                                  a.getWidth() * 0.72f, a.getHeight() * 0.4f);
        const auto line = a.getWidth() * 0.05f;
        g.setColour (bars == 0 ? juce::Colour (0xffff3b30) : juce::Colours::white);
        g.drawRoundedRectangle (body, line, line);
        g.fillRect (body.getRight() + line * 0.5f, body.getCentreY() - body.getHeight() * 0.2f, line * 1.5f, body.getHeight() * 0.4f);
        const auto inner = body.reduced (line * 2.0f);
        g.fillRect (inner.withWidth (inner.getWidth() * (float) juce::jmax (bars, 0) / 4.0f));
    };
}

void chargeRecipe (juce::Graphics& g, juce::Rectangle<float> a)
{
    juce::Path bolt;
    bolt.startNewSubPath (a.getX() + a.getWidth() * 0.6f, a.getY());
    bolt.lineTo (a.getX() + a.getWidth() * 0.2f, a.getY() + a.getHeight() * 0.55f);
    bolt.lineTo (a.getX() + a.getWidth() * 0.5f, a.getY() + a.getHeight() * 0.55f);
    bolt.lineTo (a.getX() + a.getWidth() * 0.4f, a.getBottom());
    bolt.lineTo (a.getX() + a.getWidth() * 0.8f, a.getY() + a.getHeight() * 0.45f);
    bolt.lineTo (a.getX() + a.getWidth() * 0.5f, a.getY() + a.getHeight() * 0.45f);
    bolt.closeSubPath();
    g.setColour (juce::Colour (0xff4cd964));
    g.fillPath (bolt);
}

void registerImages()
{
    // The initialiser of a local static runs once, so further views register nothing again. The
    // constructor calls this before it asks for an image by name.
    static const bool registered = [] {
        for (int n = 0; n <= 4; ++n)
            ui::Image::registerNamed ("icon_battery_" + juce::String (n), { 30.0, 30.0 }, batteryRecipe (n));
        ui::Image::registerNamed ("icon_battery_charge", { 12.0, 18.0 }, chargeRecipe);
        return true;
    }();
    juce::ignoreUnused (registered);
}
} // namespace

BatteryView::BatteryView() : BatteryView (ui::Rect {}) {}

BatteryView::BatteryView (ui::Rect frame) : ui::ImageView (frame)
{
    registerImages();
    userInteractionEnabled = false;
    auto& battery = platform::BatteryMonitor::device();
    battery.setMonitoringEnabled (true);
    batteryIcon = std::make_shared<ui::ImageView>();
    addSubview (batteryIcon);
    chargeIcon = std::make_shared<ui::ImageView>();
    chargeIcon->image = ui::Image::named ("icon_battery_charge");
    chargeImageName_ = "icon_battery_charge";
    addSubview (chargeIcon);
    updateBatteryLevel();
    // The level was read first, so levelKnown is settled by now. A state equal to the initial 0
    // draws nothing here; with an unknown level as well, the charge image set above would stay,
    // which the next call clears.
    updateChargState();
    // Drawn from what is known: nothing without a battery.
    if (! levelKnown)
        setBatteryImage (batteryLevel_);

    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver (this, platform::BatteryMonitor::stateDidChange, nullptr,
                        [this] (const platform::Notification&) { notificationBatteryStateChanged(); });
    centre.addObserver (this, platform::BatteryMonitor::levelDidChange, nullptr,
                        [this] (const platform::Notification&) { notificationBatteryLevelChanged(); });
    // The base class already had the frame, but the icons did not exist then; setting it again
    // gives them their sizes.
    setFrame (frame);
}

BatteryView::~BatteryView()
{
    platform::BatteryMonitor::device().setMonitoringEnabled (false);
    // The registered handlers hold a plain `this`, so they must be gone before the object is.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

void BatteryView::setFrame (ui::Rect newFrame)
{
    ui::ImageView::setFrame (newFrame);
    const auto w = newFrame.getWidth(), h = newFrame.getHeight();
    if (batteryIcon != nullptr)
        batteryIcon->setFrame ({ 0.0, 0.0, w, h });
    // In a 30 by 30 frame the mark lands at (9, 6) and is 12 by 18, the size it is registered
    // with.
    if (chargeIcon != nullptr)
        chargeIcon->setFrame ({ 0.3 * w, 0.2 * h, 0.4 * w, 0.6 * h });
}

void BatteryView::updateBatteryLevel()
{
    const double level = platform::BatteryMonitor::device().batteryLevel();
    // A negative reading changes nothing: the last known level and its picture stay, and
    // levelKnown never goes back to false.
    if (level >= 0.0)
    {
        batteryLevel_ = level;
        levelKnown = true;
        setBatteryImage (level);
    }
}

void BatteryView::updateChargState()
{
    const int state = platform::BatteryMonitor::device().batteryState();
    if (state != batteryState_)
    {
        batteryState_ = state;
        setBatteryImage (batteryLevel_);
    }
}

void BatteryView::notificationBatteryStateChanged()
{
    updateChargState();
    // This draws even when the state is unchanged, so a level or state stored through the setters,
    // which do not draw, shows up here too.
    setBatteryImage (batteryLevel_);
}

void BatteryView::notificationBatteryLevelChanged()
{
    updateBatteryLevel();
    setBatteryImage (batteryLevel_);
}

// Each upper bound belongs to its own step: 0.2 gives 1 and 0.21 gives 2. A negative level would
// give 0, so setBatteryImage checks levelKnown before it asks.
int BatteryView::iconNumber (double level)
{
    // Compared in single precision, as the device reports it.
    const float x = (float) level;
    if (x <= 0.1f)
        return 0;
    if (x <= 0.2f)
        return 1;
    if (x <= 0.5f)
        return 2;
    if (x <= 0.8f)
        return 3;
    if (x <= 1.0f)
        return 4;
    return -1;
}

void BatteryView::setBatteryImage (double level)
{
    // A machine that never reported a level has no battery to show.
    const int number = levelKnown ? iconNumber (level) : -1;
    // There are three outcomes: an unknown level clears the icon, a number from 0 to 4 replaces
    // it, and −1 for a known level matches neither branch and leaves the old picture.
    if (! levelKnown)
    {
        batteryImageName_.clear();
        batteryIcon->image = {};
    }
    else if (number >= 0)
    {
        batteryImageName_ = "icon_battery_" + juce::String (number);
        batteryIcon->image = ui::Image::named (batteryImageName_);
    }
    // A full battery keeps the charge mark, and an unknown level hides it whatever the state says.
    const bool charging = levelKnown && (batteryState_ == platform::BatteryMonitor::charging || batteryState_ == platform::BatteryMonitor::full);
    chargeImageName_ = charging ? "icon_battery_charge" : "";
    chargeIcon->image = charging ? ui::Image::named (chargeImageName_) : ui::Image();
    setNeedsDisplay();
}

} // namespace shell
