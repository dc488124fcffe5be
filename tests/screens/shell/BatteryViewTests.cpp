/*
 * Drives the battery display from files written by the tests and checks the eviction order of the
 * shared image cache. ScriptedPowerSupply points the process-wide battery monitor at a temporary
 * folder; a view reads the level when it is made, and refresh() carries later file changes to its
 * icons. Each test declares the power supply before the view, so the view is destroyed first and
 * the monitor gets the system folder back last. The cache is shared too, so its test empties it
 * before and after use.
 */
#include "Source/Platform/Foundation/BatteryMonitor.h"
#include "Source/screens/shell/BatteryView.h"
#include "Source/screens/shell/QamoImageCache.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A power-supply folder of the test's own, as the kernel lays it out: a
// mains adapter and (when asked) one battery.
struct ScriptedPowerSupply
{
    ScriptedPowerSupply() { platform::BatteryMonitor::device().setPowerSupplyFolder (folder.get()); }
    // Runs before the folder member is destroyed, so the monitor has left the temporary folder by
    // the time that goes.
    ~ScriptedPowerSupply() { platform::BatteryMonitor::device().setPowerSupplyFolder (juce::File ("/sys/class/power_supply")); }

    // Writes one attribute as a file of its own with a closing newline, as the kernel does.
    // Writing the same name again replaces the value.
    void write (const juce::String& entry, const juce::String& name, const juce::String& text)
    {
        const auto dir = folder.get().getChildFile (entry);
        dir.createDirectory();
        dir.getChildFile (name).replaceWithText (text + "\n");
    }
    // The mains adapter is written as well, so the monitor has to pick out the battery among
    // several entries. The percentage is a whole number: 40 is read back as level 0.4.
    void setBattery (int percent, const juce::String& status)
    {
        write ("AC", "type", "Mains");
        write ("BAT0", "type", "Battery");
        write ("BAT0", "capacity", juce::String (percent));
        write ("BAT0", "status", status);
    }
    testkit::TemporaryFolder folder;
};
} // namespace

TEST (BatteryView, TheIconFollowsTheLevelInFiveSteps)
{
    struct Case
    {
        double level;
        int icon;
    };
    // The values sit around the steps' edges: 0.1 still gives 0, 0.8 still gives 3 and 0.81 gives
    // 4. A level above 1.0 has no icon and gives -1.
    for (const auto& c : { Case { 0.0, 0 }, Case { 0.1, 0 }, Case { 0.15, 1 }, Case { 0.2, 1 }, Case { 0.5, 2 }, Case { 0.8, 3 },
                           Case { 0.81, 4 }, Case { 1.0, 4 }, Case { 1.01, -1 } })
        EXPECT_EQ (shell::BatteryView::iconNumber (c.level), c.icon) << c.level;
}

TEST (BatteryView, TheDevicesLevelAndChargeReachTheIcons)
{
    ScriptedPowerSupply power;
    // Written before the view exists, because the first expectations follow without a refresh().
    power.setBattery (10, "Discharging");
    shell::BatteryView view;
    view.setFrame ({ 0, 0, 30, 30 });
    EXPECT_EQ (view.batteryImageName(), "icon_battery_0");
    EXPECT_EQ (view.chargeImageName(), "");
    EXPECT_FALSE (view.batteryIcon->image->isNull());
    // Centred in the 30 × 30 view: 9 + 12 + 9 across and 6 + 18 + 6 down.
    EXPECT_EQ (view.chargeIcon->getFrame(), ui::Rect (9, 6, 12, 18));

    struct Case
    {
        int percent;
        const char* status;
        const char* icon;
        bool charge;
    };
    // The charge mark follows the status, not the level: at 100 percent "Full" shows it and
    // "Discharging" doesn't.
    for (const auto& c : { Case { 15, "Discharging", "icon_battery_1", false }, Case { 50, "Charging", "icon_battery_2", true },
                           Case { 80, "Charging", "icon_battery_3", true }, Case { 100, "Full", "icon_battery_4", true },
                           Case { 100, "Discharging", "icon_battery_4", false } })
    {
        power.setBattery (c.percent, c.status);
        // Makes the monitor read the files now, so no waiting is needed. The view itself isn't
        // called; the change has to reach it from the monitor.
        platform::BatteryMonitor::device().refresh();
        EXPECT_EQ (view.batteryImageName(), c.icon) << c.percent;
        EXPECT_EQ (view.chargeImageName().isNotEmpty(), c.charge) << c.percent << " " << c.status;
        EXPECT_EQ (view.chargeIcon->image->isNull(), ! c.charge) << c.percent;
    }
}

TEST (BatteryView, AMachineWithoutABatteryShowsNothing)
{
    ScriptedPowerSupply power;
    power.write ("AC", "type", "Mains");
    shell::BatteryView view;
    // -1.0 stands for "no level known", which is distinct from an empty battery at 0.0.
    EXPECT_EQ (platform::BatteryMonitor::device().batteryLevel(), -1.0);
    // Both handlers are called directly, so they run with the unknown level even if the monitor
    // has no change to announce.
    view.notificationBatteryLevelChanged();
    view.notificationBatteryStateChanged();
    EXPECT_EQ (view.batteryImageName(), "");
    EXPECT_TRUE (view.batteryIcon->image->isNull());
    EXPECT_TRUE (view.chargeIcon->image->isNull());
}

TEST (BatteryView, MonitoringLastsWhileAViewLives)
{
    ScriptedPowerSupply power;
    power.setBattery (40, "Discharging");
    auto& battery = platform::BatteryMonitor::device();
    // Holds only if no view from an earlier test is still alive, since the monitor is shared.
    EXPECT_FALSE (battery.isMonitoringEnabled());
    {
        shell::BatteryView view;
        EXPECT_TRUE (battery.isMonitoringEnabled());
        EXPECT_DOUBLE_EQ (battery.batteryLevel(), 0.4);
    }
    EXPECT_FALSE (battery.isMonitoringEnabled());
    // The files still say 40 percent; the level is unknown because monitoring has stopped.
    EXPECT_EQ (battery.batteryLevel(), -1.0);
}

TEST (QamoImageCache, The401stImageEvictsOneThatItsHolderStillReads)
{
    auto& cache = shell::QamoImageCache::sharedManager().cache();
    cache.removeAllObjects();
    EXPECT_EQ (cache.getCountLimit(), 400);
    // Puts n into the low colour bits so that images differ; art (0) is opaque black, 0xff000000.
    const auto art = [] (int n) {
        juce::Image pixels (juce::Image::ARGB, 4, 4, true);
        pixels.setPixelAt (0, 0, juce::Colour ((juce::uint32) (0xff000000 | (juce::uint32) n)));
        return std::make_shared<const ui::Image> (pixels, 1.0);
    };
    // A second owner besides the cache, which keeps the image alive after its eviction.
    auto held = art (0);
    cache.setObject ("0", held);
    // Adds 399 to the one already there, which fills the cache exactly to its limit without
    // evicting.
    for (int n = 1; n < 400; ++n)
        cache.setObject (juce::String (n), art (n));
    EXPECT_EQ (cache.count(), 400);
    ASSERT_NE (cache.objectForKey ("1"), nullptr); // read: now the most recent

    // Down to 399 entries, so "400" fits without an eviction and "401" is the one that pushes out
    // the oldest, "0".
    cache.setObject ("2", nullptr); // removes
    cache.setObject ("400", art (400));
    cache.setObject ("401", art (401));
    EXPECT_EQ (cache.count(), 400);
    EXPECT_EQ (cache.objectForKey ("0"), nullptr) << "the least recent went";
    EXPECT_NE (cache.objectForKey ("1"), nullptr);
    EXPECT_NE (cache.objectForKey ("401"), nullptr);
    // The evicted image is still whole for its holder.
    const auto pixels = held->rasterize (1.0);
    EXPECT_EQ (pixels.getWidth(), 4);
    EXPECT_EQ (pixels.getPixelAt (0, 0).getARGB(), 0xff000000u);
    cache.removeAllObjects();
}
