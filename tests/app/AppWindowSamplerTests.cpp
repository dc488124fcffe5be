// The sampler panel in the application's window under Xvfb: pads swapped
// in edit mode and saved as a pack of the user's own outlive a restart.

#include "AppWindowSupport.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/DeckButton_PerfAndCtrl.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogbCommonView.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/deck/PerformancePopupSamplerTableViewController.h"
#include "Source/screens/deck/PerformanceSelectPanele.h"
#include "Source/screens/deck/PerformanceSamplerView.h"
#include "Source/screens/deck/SamplerPackNewSave.h"
#include "Source/screens/shell/Texts.h"

#include <gtest/gtest.h>

namespace
{
// The taps (window pixels of a 1334 × 750 window at scale 1) that open deck
// 1's sampler panel, enter edit mode, choose "FX Pack" and then "Laser" for
// pad 2, leave edit mode, answer "Yes" to saving and reach the name field
// and the done button of the save page: the same steps taken on the screen
// drawn headless, each position read where the step shows it.
std::vector<juce::Point<int>> swapAndSaveTaps (const testkit::TemporaryFolder& folder, juce::Point<int>& nameField, juce::Point<int>& done)
{
    auto window = headlessWindow (folder, "headless-sampler.json");
    auto screen = deck::JogMainViewController::sharedInstance();
    std::vector<juce::Point<int>> taps;
    const auto centre = [] (const ui::View& v) {
        const auto c = v.convertPointTo (v.getBounds().getCentre(), nullptr);
        return juce::Point<int> ((int) c.x, (int) c.y);
    };
    const auto tap = [&] (const ui::View& v) {
        window->layoutIfNeeded();
        const auto p = v.convertPointTo (v.getBounds().getCentre(), nullptr);
        taps.push_back (centre (v));
        window->touchBegan (0, p);
        window->touchEnded (0, p);
        ui::Clock::shared().advance (1.0);
        window->layoutIfNeeded();
    };
    const auto top = [&]() -> ui::ViewController* {
        auto* navigation = dynamic_cast<ui::NavigationController*> (screen->presentedViewController());
        return navigation != nullptr ? navigation->topViewController() : nullptr;
    };
    const auto finish = [&] {
        screen->dismiss (false);
        window->setRootViewController (nullptr);
        platform::UserDefaults::setStandardFile ({});
    };
    tap (*screen->JogbCommonView1_->PerformanceBtn_);
    tap (*screen->performanceHeader (1)->PullDownMenu_->btnArray_[6]);
    auto& panel = *screen->samplerPanel (1);
    tap (*panel.EditBtn_);
    tap (*panel.pads[1]->replaceButton);
    auto* level1 = dynamic_cast<deck::PerformancePopupSamplerTableViewController*> (top());
    if (level1 == nullptr)
        return finish(), std::vector<juce::Point<int>> {};
    tap (*level1->tableView->cellForRow ({ 0, 2 }));
    auto* level2 = dynamic_cast<deck::PerformancePopupSamplerTableViewController*> (top());
    if (level2 == nullptr)
        return finish(), std::vector<juce::Point<int>> {};
    EXPECT_EQ (level2->data[4], "Laser");
    tap (*level2->tableView->cellForRow ({ 0, 4 }));
    EXPECT_EQ (panel.pads[1]->samplerName->getText(), "Laser");
    tap (*panel.EditBtn_);
    auto* alert = dynamic_cast<ui::AlertController*> (screen->presentedViewController());
    if (alert == nullptr)
        return finish(), std::vector<juce::Point<int>> {};
    tap (*alert->buttonFor (shell::Texts::get ("CommonButtunYes")));
    if (auto* save = dynamic_cast<deck::SamplerPackNewSave*> (top()))
    {
        nameField = centre (*save->textField);
        done = centre (*save->doneButton);
    }
    finish();
    return taps;
}
} // namespace

TEST (AppWindow, PadsSwappedAndSavedAsAPackOfTheirOwnOutliveARestart)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    juce::Point<int> nameField, done;
    const auto taps = swapAndSaveTaps (folder, nameField, done);
    ASSERT_EQ (taps.size(), 8u);
    ASSERT_NE (done, juce::Point<int>());
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    juce::String steps;
    for (const auto& p : taps)
        steps << "tap " << at (p) << "\n";
    // The name field takes the release of its tap, loses the dated name
    // key by key, and takes "Mine".
    steps << "tap " << at (nameField) << "\nxdotool key --delay 30 --repeat 40 BackSpace\nxdotool type --delay 50 Mine\n"
          << "tap " << at (done) << "\n";
    const juce::String launch = "mkfifo -m 600 in 2>/dev/null\n\"$APP\" --window --stdin --verbose < in > out.txt 2>&1 &\npid=$!\nexec 3> in\n"
                                + juce::String (kWaitForWindow) + kWaitForDecks;
    const juce::String quit = "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n";
    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kTapFunction + "unset XDG_CONFIG_HOME\n" + launch
                                            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n" + steps + quit
                                            + "mv out.txt first.txt\n" + launch + quit);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto first = folder.file ("first.txt").loadFileAsString();
    EXPECT_TRUE (first.contains ("exit 0")) << first;
    EXPECT_TRUE (first.contains ("Deck screen: deck 1's sampler shows Essentials Pack: Clapsnare, ")) << first;

    // The settings file holds the pack under its name with "Laser" second,
    // and deck 1 on it (after the four shipped packs).
    const auto settings = juce::JSON::parse (folder.file (".config/BrenmarDJ/UserDefaults.json").loadFileAsString());
    const auto packs = settings.getProperty ("SaveSamplerPacks", {});
    ASSERT_TRUE (packs.isArray()) << juce::JSON::toString (settings);
    EXPECT_EQ (packs.size(), 1);
    EXPECT_EQ (packs[0].toString(), "Mine");
    const auto record = settings.getProperty ("SaveSamplerPackRecords", {}).getProperty ("Mine", {});
    ASSERT_TRUE (record.isArray()) << juce::JSON::toString (settings);
    EXPECT_EQ (record[1].toString(), "Laser");
    EXPECT_EQ ((int) settings.getProperty ("DECK1_SAMPLERPACK", -1), 4) << juce::JSON::toString (settings);

    // The new start shows it on deck 1's panel.
    const auto second = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (second.contains ("exit 0")) << second;
    EXPECT_TRUE (second.contains ("Deck screen: deck 1's sampler shows Mine: Clapsnare, Laser, ")) << second;
}
