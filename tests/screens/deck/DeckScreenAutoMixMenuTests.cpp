// The automix menu over an automix manager of the test's own (library,
// music folder and settings in the test's folder) that tells the deck
// screen, whose loads go to a stand-in: the rows show the stored settings,
// the switches and the mix-length slider store theirs, and the start/stop
// button starts, stops, and closes the menu only when a run started. The
// deck screen is one per process, so every case has a process of its own.
#include "AutoMixBench.h"

#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Label.h"
#include "Source/screens/deck/AutoMixTimmerView.h"
#include "Source/screens/deck/AutomixMenuViewController.h"
#include "Source/screens/deck/DeckScreenAutoMix.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/Texts.h"

using automixtest::AutoMixBench;
using deck::AutoMixManager;
using deck::AutomixMenuViewController;
using deck::JogMainViewController;

namespace
{
struct MenuBench : AutoMixBench
{
    MenuBench()
    {
        platform::UserDefaults::setStandardFile (root.file ("standard.json"));
        // The design-space conversions read a 1334 × 750 screen.
        geometry.screenSize = { 1334.0, 750.0 };
        geometry.mainScreenWidth = 1334.0;
        geometry.mainScreenHeight = 750.0;
        shell::SizeCompatibility::useGeometry (&geometry);
        deckScreen = JogMainViewController::sharedInstance();
        deckScreen->engineLoad = [] (int, const AudioID&, const juce::String&, int) { return 0; };
        manager.reset();
        manager = std::make_unique<AutoMixManager> (AutoMixManager::Services {
            library.manager, platform::MediaLibrary::getInstance(), defaults, centre, &side, nullptr });
        manager->setRandomSeed (7);
        deckScreen->attachAutoMix (manager.get());
        menu = std::make_shared<AutomixMenuViewController> (*manager);
        deckScreen->automixNavi = menu;
    }
    ~MenuBench()
    {
        deckScreen->automixNavi = nullptr;
        deckScreen->attachAutoMix (nullptr);
        deckScreen->engineLoad = nullptr;
        platform::UserDefaults::setStandardFile ({});
        shell::SizeCompatibility::useGeometry (nullptr);
    }

    // Presents the menu over the screen's root and lets it appear.
    void open()
    {
        screen.root().present (menu, false);
        screen.window().layoutIfNeeded();
        screen.advance (0.5);
    }
    bool menuShown() { return screen.root().presentedViewController() == menu.get(); }

    ui::TableViewCell& row (int index)
    {
        screen.window().layoutIfNeeded();
        auto* cell = menu->table->cellForRow ({ 0, index });
        EXPECT_NE (cell, nullptr) << index;
        return *cell;
    }
    juce::String labelText (int index, const juce::String& identifier)
    {
        for (auto& child : row (index).subviews())
            if (child->identifier == identifier)
                if (auto* label = dynamic_cast<ui::Label*> (child.get()))
                    return label->getText();
        return "<none>";
    }

    void press (ui::Control& control) { control.sendActions (ui::Control::touchUpInside); screen.advance (0.5); }

    bool showsIcon (const ui::Image& expected)
    {
        const ui::Image shown = menu->iconImage->image;
        if (shown.isNull() || expected.isNull())
            return false;
        const auto a = shown.rasterize (1.0), b = expected.rasterize (1.0);
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    ui::AlertController* alertOverMenu() { return dynamic_cast<ui::AlertController*> (menu->presentedViewController()); }

    shell::ScreenGeometry geometry;
    deck::DeckScreenAutoMix side;
    std::shared_ptr<JogMainViewController> deckScreen;
    std::shared_ptr<AutomixMenuViewController> menu;
};
} // namespace

// Five rows in the manager's order; the source row names all tracks, the
// "Mix" row the stored timing (latter half when none is stored), the
// switches the stored choices; a switch flips and stores its setting.
TEST (AutomixMenu, TheRowsShowAndStoreTheSettings)
{
    MenuBench bench;
    bench.open();
    ASSERT_TRUE (bench.menuShown());
    using shell::Texts;
    EXPECT_EQ (bench.labelText (0, "automix.row.title.AUTOMIX PLAYLIST"), Texts::get ("Automix_AutomixPlaylist"));
    EXPECT_EQ (bench.labelText (0, "automix.row.value"), Texts::get ("Automix_AllTracks"));
    EXPECT_EQ (bench.labelText (2, "automix.row.subtitle.Mix"), Texts::get ("Automix_MixTiming"));
    EXPECT_EQ (bench.row (2).detailLabel->getText(), Texts::get ("Automix_MixTimingLatterHalf"));

    struct Timing
    {
        int stored;
        const char* text;
    };
    for (const Timing t : { Timing { 0, "Automix_MixTimingMiddle" }, Timing { 2, "Automix_MixTimingLastHotCue" }, Timing { 5, "Automix_MixTimingLastHotCue" } })
    {
        bench.manager->setMixTiming (t.stored);
        bench.menu->didSelectRow();
        EXPECT_EQ (bench.row (2).detailLabel->getText(), Texts::get (t.text)) << t.stored;
    }

    bench.row (1);
    ASSERT_NE (bench.menu->shuffleButton, nullptr);
    EXPECT_TRUE (bench.menu->shuffleButton->isSelected());
    bench.press (*bench.menu->shuffleButton);
    EXPECT_FALSE (bench.manager->isOnShuffle());
    EXPECT_FALSE (bench.menu->shuffleButton->isSelected());

    bench.row (4);
    ASSERT_NE (bench.menu->transitionButton, nullptr);
    EXPECT_TRUE (bench.menu->transitionButton->isSelected());
    bench.press (*bench.menu->transitionButton);
    EXPECT_FALSE (bench.manager->isOnTransition());
    // Rebuilt, the rows read the manager again.
    bench.menu->didSelectRow();
    bench.row (1);
    bench.row (4);
    EXPECT_FALSE (bench.menu->shuffleButton->isSelected());
    EXPECT_FALSE (bench.menu->transitionButton->isSelected());
}

// The mix-length slider stores whole steps only and snaps to them.
TEST (AutomixMenu, TheMixLengthSliderStoresWholeSteps)
{
    MenuBench bench;
    bench.open();
    bench.row (3);
    auto slider = bench.menu->lengthSlider;
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getValue(), 2.0);
    const std::pair<double, int> drags[] = { { 2.6, 3 }, { 0.4, 0 }, { 3.5, 4 }, { 1.49, 1 } };
    for (const auto& [dragged, stored] : drags)
    {
        slider->setValue (dragged);
        slider->sendActions (ui::Control::valueChanged);
        EXPECT_EQ (bench.manager->mixLength(), stored) << dragged;
        EXPECT_EQ (slider->getValue(), (double) stored) << dragged;
    }
}

// Start with an empty source: the manager's caution, no run, the menu
// stays; close pressed while the caution is up closes the menu only once
// the caution is dismissed.
TEST (AutomixMenu, AnEmptySourceKeepsTheMenuAndCloseWaitsForTheCaution)
{
    MenuBench bench;
    bench.manager->setAutomixTarget (0, 0, 0);
    bench.open();
    bench.press (*bench.menu->btnAutomix);
    EXPECT_FALSE (bench.manager->autoMixPlaying());
    EXPECT_FALSE (bench.menu->btnAutomix->isSelected());
    EXPECT_TRUE (bench.menuShown());
    auto* alert = bench.alertOverMenu();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->message, shell::Texts::get ("Caution_NoTracksInAutomixPlaylist"));
    ASSERT_TRUE (bench.manager->isShowingMessage());

    bench.press (*bench.menu->closeButton);
    EXPECT_TRUE (bench.menuShown());
    auto* ok = alert->buttonFor (shell::Texts::get ("CommonButtunOK"));
    ASSERT_NE (ok, nullptr);
    bench.press (*ok);
    bench.screen.advance (0.5);
    EXPECT_FALSE (bench.manager->isShowingMessage());
    EXPECT_FALSE (bench.menuShown());
}

// A start that finds tracks closes the menu; opened again the button shows
// the stop state, and pressing it stops the run and keeps the menu open with
// the play icon.
TEST (AutomixMenu, StartClosesAndStopKeepsTheMenuWithThePlayIcon)
{
    MenuBench bench;
    for (const auto* title : { "One", "Two", "Three" })
        bench.addMusic (title);
    platform::MediaLibrary::getInstance().scan();
    bench.manager->setAutomixTarget (0, 0, 0);
    bench.open();
    EXPECT_TRUE (bench.showsIcon (bench.menu->playImage));
    bench.press (*bench.menu->btnAutomix);
    EXPECT_TRUE (bench.manager->autoMixPlaying());
    EXPECT_FALSE (bench.menuShown());
    EXPECT_TRUE (bench.menu->btnAutomix->isSelected());

    bench.open();
    ASSERT_TRUE (bench.menuShown());
    EXPECT_TRUE (bench.menu->btnAutomix->isSelected());
    EXPECT_TRUE (bench.showsIcon (bench.menu->stopImage));
    bench.press (*bench.menu->btnAutomix);
    EXPECT_FALSE (bench.manager->autoMixPlaying());
    EXPECT_TRUE (bench.menuShown());
    EXPECT_FALSE (bench.menu->btnAutomix->isSelected());
    EXPECT_TRUE (bench.showsIcon (bench.menu->playImage));
    EXPECT_EQ (bench.menu->iconImage->superview(), bench.menu->btnAutomix.get());
}

// The start button's title, START or STOP in English, fits the button and
// stands clear of the icon left of it, in both states.
TEST (AutomixMenu, TheStartButtonsTitleIsEnglishAndClearOfItsIcon)
{
    MenuBench bench;
    bench.open();
    auto& button = *bench.menu->btnAutomix;
    for (const bool selected : { false, true })
    {
        SCOPED_TRACE (selected);
        button.setSelected (selected);
        const auto title = button.currentTitle();
        EXPECT_EQ (title, selected ? "STOP" : "START");
        const double width = button.getFont().getStringWidthFloat (title);
        const double left = button.width() / 2.0 - width / 2.0;
        EXPECT_GT (left, 0.0);
        const auto icon = bench.menu->iconImage->getFrame();
        EXPECT_GT (icon.getWidth(), 0.0);
        EXPECT_GE (icon.getX(), 0.0);
        EXPECT_LE (icon.getRight(), left);
    }
}

// The "Mix" row opens the timing picker over the menu, the stored timing
// marked; a chosen timing is stored and the menu's row shows it. The source
// row opens the source picker.
TEST (AutomixMenu, TheRowsOpenTheirPickers)
{
    MenuBench bench;
    bench.open();
    const auto tapRow = [&bench] (int index)
    {
        auto& table = *bench.menu->table;
        const auto centre = table.rectForRow ({ 0, index }).getCentre().translated (0.0, -table.contentOffset());
        bench.screen.tapAt (table.convertPointTo (centre, nullptr));
        bench.screen.advance (0.5);
    };
    const auto pickerView = [&bench]() -> ui::View*
    {
        auto* picker = bench.menu->presentedViewController();
        return picker != nullptr && ! picker->getView()->subviews().empty() ? picker->getView()->subviews().front().get() : nullptr;
    };

    tapRow (2);
    auto* timing = dynamic_cast<deck::AutoMixTimmerView*> (pickerView());
    ASSERT_NE (timing, nullptr);
    EXPECT_EQ (bench.menu->presentedViewController()->title, shell::Texts::get ("Automix_MixTiming"));
    bench.screen.window().layoutIfNeeded();
    std::vector<bool> marks;
    for (int row = 0; row < 3; ++row)
    {
        auto* cell = timing->tableView->cellForRow ({ 0, row });
        ASSERT_NE (cell, nullptr);
        marks.push_back (cell->accessoryType == ui::TableViewCell::Accessory::checkmark);
    }
    EXPECT_EQ (marks, (std::vector<bool> { false, true, false }));
    auto& table = *timing->tableView;
    bench.screen.tapAt (table.convertPointTo (table.rectForRow ({ 0, 0 }).getCentre(), nullptr));
    bench.screen.advance (0.5);
    EXPECT_EQ (bench.manager->mixTiming(), 0);
    EXPECT_EQ (bench.row (2).detailLabel->getText(), shell::Texts::get ("Automix_MixTimingMiddle"));

    bench.press (dynamic_cast<ui::Button&> (bench.screen.find ("automix.picker.close")));
    EXPECT_EQ (bench.menu->presentedViewController(), nullptr);
    tapRow (0);
    EXPECT_NE (dynamic_cast<deck::AutoMixPlayListView*> (pickerView()), nullptr);
    EXPECT_EQ (bench.menu->presentedViewController()->title, shell::Texts::get ("Automix_SelectAutomixPlaylist"));
    // Rows without a picker open nothing.
    bench.press (dynamic_cast<ui::Button&> (bench.screen.find ("automix.picker.close")));
    tapRow (4);
    EXPECT_EQ (bench.menu->presentedViewController(), nullptr);
}

// The menu's navigation bar: opaque in the bars' colour across the top, the
// title "AUTOMIX" in white at 17 points in its middle, the close button at
// its right; the start/stop button and the rows lie under it. A picker
// shows its own title in a bar of the same look.
TEST (AutomixMenu, TheNavigationBarShowsTheTitleOverTheRows)
{
    MenuBench bench;
    bench.open();
    ASSERT_TRUE (bench.menuShown());
    bench.screen.window().layoutIfNeeded();
    auto& menu = *bench.menu;
    ASSERT_NE (menu.navigationBar, nullptr);
    const auto bar = menu.navigationBar->convertRectTo (menu.navigationBar->getBounds(), nullptr);
    const double height = AutomixMenuViewController::navigationBarHeight();
    EXPECT_GT (height, 0.0);
    EXPECT_EQ (bar, ui::Rect (0.0, 0.0, 1334.0, height));
    EXPECT_EQ (menu.navigationBar->getBackgroundColour(), shell::Palette::bar);
    EXPECT_EQ (menu.titleLabel->getText(), "AUTOMIX");
    EXPECT_EQ (menu.titleLabel->getTextColour(), juce::Colours::white);
    EXPECT_EQ (menu.titleLabel->getFont(), shell::AppFont::fontWithFontID (1, 17.0));
    EXPECT_DOUBLE_EQ (menu.titleLabel->convertRectTo (menu.titleLabel->getBounds(), nullptr).getCentreX(), 667.0);
    EXPECT_EQ (menu.closeButton->superview(), menu.navigationBar.get());
    const auto close = menu.closeButton->convertRectTo (menu.closeButton->getBounds(), nullptr);
    EXPECT_GT (close.getCentreX(), 1334.0 - 100.0);
    EXPECT_TRUE (bar.contains (close));
    for (const ui::View* under : { (const ui::View*) menu.btnAutomix.get(), (const ui::View*) menu.table.get() })
        EXPECT_GE (under->convertRectTo (under->getBounds(), nullptr).getY(), bar.getBottom());
    // Drawn: the bar's colour at its left end, black under it.
    const auto shot = bench.screen.window().snapshot();
    EXPECT_EQ (shot.getPixelAt (10, (int) (height / 2.0)).withAlpha ((std::uint8_t) 255), shell::Palette::bar);
    EXPECT_EQ (shot.getPixelAt (10, (int) height + 4).withAlpha ((std::uint8_t) 255), juce::Colours::black);

    menu.gotoTimmerView();
    bench.screen.advance (0.5);
    auto& back = bench.screen.find ("automix.picker.close");
    ASSERT_NE (back.superview(), nullptr);
    juce::String pickerTitle;
    for (const auto& child : back.superview()->subviews())
        if (auto* label = dynamic_cast<ui::Label*> (child.get()))
            pickerTitle = label->getText();
    EXPECT_EQ (pickerTitle, shell::Texts::get ("Automix_MixTiming"));
    EXPECT_EQ (back.superview()->getBackgroundColour(), shell::Palette::bar);
}
