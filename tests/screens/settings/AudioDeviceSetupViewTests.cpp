// The output routing page, and the settings Audio page that opens it, on
// the real bridge and engine, over the test back-end's audio session (a multi-channel USB route) and offline unit:
// its rows and checkmarks, a choice that moves an output live, the
// collision that swaps the outputs, a refused channel map and odd or very
// wide routes.

#include "../../DJSystemFunction/UI/BridgeTestRig.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODevice.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/settings/AudioDeviceSetupView.h"
#include "Source/screens/settings/PreferenceView.h"
#include "Source/settings/PreferenceManager.h"
#include "support/TemporaryFolder.h"
#include "support/Signals.h"

#include <cmath>

namespace
{
using settings::AudioDeviceSetupView;

struct RoutingRig : bridgetest::BridgeRig
{
    // Switches to a route of one USB port of `channels` channels and waits
    // for the UI manager's routing.
    void useRoute (const juce::String& port, int channels)
    {
        platform::AudioSessionRouteDescription route;
        route.outputs.push_back (platform::ScriptedAudioSession::outputPort (port, platform::AudioSessionPortType::usbAudio, channels));
        delegate.take();
        rig.audioSession().setRoute (route);
        device()->handleRouteChangeReason (platform::routeChangeNewDeviceAvailable);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return delegate.has ("routing"); })) << port;
        ASSERT_EQ ((int) manager->getOutputRouting().size(), channels);
    }
    vqxfrm::MultiRouteAudioIODevice* device()
    {
        return dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (engine.getSystem()->getDeviceManager()->getCurrentAudioDevice());
    }
    platform::OfflineAudioUnit& unit() { return *dynamic_cast<platform::OfflineAudioUnit*> (device()->getAudioUnit()); }
    std::vector<int> uiIndices()
    {
        std::vector<int> indices;
        for (const auto& port : manager->getOutputRouting())
            indices.push_back (port.mapIndex);
        return indices;
    }
    std::vector<int> deviceIndices()
    {
        std::vector<int> indices;
        for (const auto& port : device()->outputChannelInfos)
            indices.push_back (port.mapIndex);
        return indices;
    }
    std::vector<int> deviceMap (int entries) { return { device()->outputChannelMap.begin(), device()->outputChannelMap.begin() + entries }; }
    std::vector<int> unitMap()
    {
        const auto map = unit().getChannelMap();
        return { map.begin(), map.end() };
    }
};

struct RoutingPage
{
    explicit RoutingPage (djplay::UiManager& manager) : view ({ 0, 0, 667, 600 }, manager) { layout(); }
    void layout()
    {
        view.layoutSubviews();
        view.table->layoutSubviews();
    }
    void choose (int section, int row)
    {
        view.choosePair ({ section, row });
        layout();
    }
    // Per section, the rows' detail texts and which row is checked (-1: none).
    std::vector<std::pair<juce::StringArray, int>> sections()
    {
        std::vector<std::pair<juce::StringArray, int>> result;
        for (int s = 0; s < 2; ++s)
        {
            juce::StringArray details;
            int checked = -1;
            for (int r = 0; r < view.audioDeviceNames.size(); ++r)
            {
                auto* cell = view.table->cellForRow ({ s, r });
                if (cell == nullptr)
                    continue;
                details.add (cell->detailLabel->getText());
                if (cell->accessoryType == ui::TableViewCell::Accessory::checkmark)
                    checked = r;
            }
            result.push_back ({ details, checked });
        }
        return result;
    }
    AudioDeviceSetupView view;
};
} // namespace

TEST (AudioDeviceSetupView, AFourChannelCardSwapsItsOutputsLiveAndARefusedMapChangesNothing)
{
    RoutingRig r;
    r.useRoute ("Acme Box", 4);
    RoutingPage page (*r.manager);
    const juce::StringArray pairs { "ch1-2", "ch3-4" };
    EXPECT_EQ (page.view.sectionNames, juce::StringArray ({ "Master Output", "Headphones Output" }));
    EXPECT_EQ (r.manager->getOutputRouting()[0].portName, "Acme Box");
    EXPECT_EQ (page.sections(), (std::vector<std::pair<juce::StringArray, int>> { { pairs, 0 }, { pairs, 1 } }));
    EXPECT_EQ (r.unitMap(), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (page.view.table->rectForHeader (1).getHeight(), 55.0);

    // Headphones onto ch1-2: the master moves to the free ch3-4.
    page.choose (1, 0);
    const std::vector<int> swapped { 2, 3, 0, 1 };
    EXPECT_EQ (r.unitMap(), swapped);
    EXPECT_EQ (r.deviceMap (4), swapped);
    EXPECT_EQ (r.uiIndices(), swapped);
    EXPECT_EQ (r.deviceIndices(), swapped);
    EXPECT_EQ (page.sections(), (std::vector<std::pair<juce::StringArray, int>> { { pairs, 1 }, { pairs, 0 } }));

    // The same pair again changes nothing.
    page.choose (1, 0);
    EXPECT_EQ (r.unitMap(), swapped);
    EXPECT_EQ (r.uiIndices(), swapped);

    // The platform refuses the map: the unit, the device and both lists keep
    // the swap, and the page shows it.
    r.unit().setChannelMapRefusal (platform::kAudioUnitErr_CannotDoInCurrentContext);
    page.choose (0, 0);
    EXPECT_EQ (r.unitMap(), swapped);
    EXPECT_EQ (r.deviceMap (4), swapped);
    EXPECT_EQ (r.uiIndices(), swapped);
    EXPECT_EQ (r.deviceIndices(), swapped);
    EXPECT_EQ (page.sections()[0].second, 1);
    r.unit().setChannelMapRefusal (platform::kAudioNoError);
}

TEST (AudioDeviceSetupView, AfterTheSwapTheMasterToneLeavesOnChannelsThreeAndFour)
{
    RoutingRig r;
    const auto path = r.rig.writeTrack ("sine.wav", testkit::sine (1000.0, testkit::kInternalRate, 44100 * 10, 0.25));
    r.rig.loadDeck (0, path, 120.0);
    r.settle();
    r.manager->getPlayer (0)->eventPlay();
    r.settle (20);
    r.useRoute ("Acme Box", 4);
    RoutingPage page (*r.manager);
    page.choose (1, 0);
    ASSERT_EQ (r.unitMap(), (std::vector<int> { 2, 3, 0, 1 }));

    // The hardware's four channels, as the unit's map sends the stream there.
    auto& unit = r.unit();
    ASSERT_EQ (unit.getStreamChannels(), 4);
    constexpr std::uint32_t frames = 256;
    std::vector<std::int16_t> stream, hardware (frames * 4);
    double master = 0.0, onThreeAndFour = 0.0, onOneAndTwo = 0.0;
    std::string error;
    for (int block = 0; block < 80; ++block)
    {
        ASSERT_TRUE (r.rig.runner().waitForBuffering (error)) << error;
        stream = unit.pull (frames);
        ASSERT_EQ (stream.size(), (size_t) frames * 4);
        r.rig.runner().waitForStretchWorkers();
        const auto map = unit.getChannelMap();
        platform::OutputAudioUnit::mapChannels (stream.data(), 4, hardware.data(), 4, map.data(), (int) map.size(), 0, frames);
        if (block < 40)
            continue; // the play's start and the route's reopening settle
        for (std::uint32_t f = 0; f < frames; ++f)
        {
            for (int c = 0; c < 2; ++c)
            {
                const double m = stream[f * 4 + (size_t) c], h = hardware[f * 4 + 2 + (size_t) c];
                master += m * m;
                onThreeAndFour += (h - m) * (h - m);
                const double cue = stream[f * 4 + 2 + (size_t) c], low = hardware[f * 4 + (size_t) c];
                onOneAndTwo += (low - cue) * (low - cue);
            }
        }
    }
    EXPECT_GT (std::sqrt (master / (40.0 * frames * 2)), 200.0) << "the master carries the tone (silence reads 0)";
    EXPECT_EQ (onThreeAndFour, 0.0) << "channels 3 and 4 carry the master";
    EXPECT_EQ (onOneAndTwo, 0.0) << "channels 1 and 2 carry the headphones";
}

TEST (AudioDeviceSetupView, OddAndWideRoutes)
{
    RoutingRig r;
    // Three channels: the pair ch3-4 has channel 3 only.
    r.useRoute ("Acme Box", 3);
    {
        RoutingPage page (*r.manager);
        EXPECT_EQ (page.sections()[0].first, juce::StringArray ({ "ch1-2", "ch3-4" }));
        EXPECT_EQ (r.uiIndices(), (std::vector<int> { 0, 1, 2 }));
        page.choose (0, 1);
        EXPECT_EQ (r.uiIndices(), (std::vector<int> { 2, 3, 0 }));
        EXPECT_EQ (r.unitMap(), (std::vector<int> { 2, 3, 0 }));
    }
    // Forty channels: twenty pairs, a map of 32 entries.
    r.useRoute ("Acme Box", 40);
    {
        RoutingPage page (*r.manager);
        EXPECT_EQ (page.view.audioDeviceNames.size(), 20);
        EXPECT_EQ (page.view.createTextForDetailLabelAtIndexPath ({ 0, 19 }), "ch39-40");
        page.choose (0, 2);
        const auto map = r.unitMap();
        ASSERT_EQ (map.size(), 32u);
        EXPECT_EQ (std::vector<int> (map.begin(), map.begin() + 6), (std::vector<int> { -1, -1, 2, 3, 0, 1 }));
        EXPECT_EQ (r.uiIndices()[4], 0);
    }
    // A compact controller's card names its pairs.
    r.useRoute ("KZT-Tiko4 Audio", 4);
    {
        RoutingPage page (*r.manager);
        EXPECT_EQ (page.sections()[1].first, juce::StringArray ({ "MASTER", "PHONES" }));
    }
}

// The settings Audio page over the same card: four channels give the routing
// row (no split switch); the row opens the routing page; a route change the
// page is told of reloads the routing page's pairs; a route of three
// channels takes the routing away and pops its page.
TEST (AudioDeviceSetupView, TheAudioPageOffersRoutingOnAFourChannelCardAndFollowsRouteChanges)
{
    testkit::TemporaryFolder folder;
    platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
    RoutingRig r;
    r.useRoute ("Acme Box", 4);
    auto deckScreen = deck::JogMainViewController::sharedInstance();
    deckScreen->audioDeviceName_ = "Acme Box";
    auto root = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController> (root);
    nav->view()->setFrame ({ 0, 0, 667, 375 });
    auto page = std::make_shared<settings::PreferenceView> (ui::Rect (0, 0, 667, 331), "Audio", r.manager.get());
    page->navigationController = nav.get();
    page->table->layoutSubviews();
    ASSERT_TRUE (page->canSelectAudioDevice);
    ASSERT_EQ (page->numberOfSections(), 2);
    EXPECT_EQ (page->numberOfRowsInSection (0), 1);
    EXPECT_EQ (page->numberOfRowsInSection (1), 2);
    EXPECT_EQ (page->itemNameForAtIndexPath ({ 0, 0 }), "Auto Gain");
    EXPECT_EQ (page->itemNameForAtIndexPath ({ 1, 0 }), "Headphone Volume");
    EXPECT_EQ (page->itemNameForAtIndexPath ({ 1, 1 }), "AudioDeviceSetup");
    EXPECT_EQ (page->titleForHeaderInSection (1), PreferenceManager::preferenceItem ("Audio Split")["HeaderTitle"].toString());

    page->selectRow ({ 1, 1 });
    ASSERT_EQ (nav->viewControllers().size(), 2u);
    auto* routing = dynamic_cast<AudioDeviceSetupView*> (nav->topViewController()->view().get());
    ASSERT_NE (routing, nullptr);
    EXPECT_EQ (routing->audioDeviceNames.size(), 2);

    // Six channels: the page's reload reloads the routing page.
    r.useRoute ("Acme Box", 6);
    page->reload();
    EXPECT_EQ (routing->audioDeviceNames.size(), 3);
    EXPECT_EQ (nav->viewControllers().size(), 2u);

    // Three channels: no routing; its page goes and the split row is back.
    r.useRoute ("Acme Box", 3);
    page->reload();
    EXPECT_FALSE (page->canSelectAudioDevice);
    EXPECT_EQ (nav->viewControllers().size(), 1u);
    EXPECT_EQ (page->numberOfSections(), 3);
    EXPECT_EQ (page->itemNameForAtIndexPath ({ 2, 0 }), "Audio Split");
    deckScreen->audioDeviceName_ = {};
    platform::UserDefaults::setStandardFile ({});
}

namespace
{
// The slider of the Audio page's row for `key`, found among the visible
// cells' views.
ui::Slider* sliderOf (settings::PreferenceView& page, const juce::String& key)
{
    page.table->layoutSubviews();
    for (int s = 0; s < page.numberOfSections(); ++s)
        for (int row = 0; row < page.numberOfRowsInSection (s); ++row)
            if (page.itemNameForAtIndexPath ({ s, row }) == key)
                if (auto* cell = page.table->cellForRow ({ s, row }))
                    for (auto& child : cell->subviews())
                        for (auto& inner : child->subviews())
                            if (auto* slider = dynamic_cast<ui::Slider*> (inner.get()))
                                return slider;
    return nullptr;
}
} // namespace

// With "Audio Split" on (two outputs, no controller), the headphone volume
// slider's -1..1 reaches the engine as 0..1 and reads back from it; the
// cue/master slider rests at 0 within 0.1 of its centre, and a double tap
// sends the centre and shows the value read back.
TEST (AudioDeviceSetupView, TheAudioPageSlidersDriveTheHeadphoneControls)
{
    testkit::TemporaryFolder folder;
    platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
    RoutingRig r;
    auto deckScreen = deck::JogMainViewController::sharedInstance();
    deckScreen->audioDeviceName_ = {};
    deckScreen->TikoConnect_ = false;
    PreferenceManager::sharedManager().setValue ("Audio Split", 1);
    auto page = std::make_shared<settings::PreferenceView> (ui::Rect (0, 0, 667, 600), "Audio", r.manager.get());
    page->table->layoutSubviews();
    ASSERT_EQ (page->numberOfSections(), 3);
    ASSERT_EQ (page->numberOfRowsInSection (2), 3);
    auto* mixer = r.engine.getSystem()->getMixer();
    ASSERT_NE (mixer, nullptr);

    auto* volume = sliderOf (*page, "Headphone Volume");
    ASSERT_NE (volume, nullptr);
    EXPECT_EQ (volume->minimumValue, -1.0);
    EXPECT_EQ (volume->maximumValue, 1.0);
    struct Case
    {
        double slider, engine;
    };
    // The mixer keeps the level in 8 bits.
    for (const auto k : { Case { -1.0, 0.0 }, Case { 0.0, 0.5 }, Case { 1.0, 1.0 } })
    {
        volume->setValue (k.slider);
        volume->sendActions (ui::Control::valueChanged);
        r.settle();
        EXPECT_NEAR (mixer->getHeadphoneCueLevel(), k.engine, 0.003) << k.slider;
        EXPECT_NEAR (page->value ("Headphone Volume"), k.slider, 0.006) << k.slider;
    }

    auto* mix = sliderOf (*page, "Cue/Master ratio");
    ASSERT_NE (mix, nullptr);
    auto* headphone = r.manager->getMixer()->getHeadphone();
    for (const auto k : { Case { 0.05, 0.0 }, Case { -0.09, 0.0 }, Case { 0.5, 0.5 }, Case { (double) -0.1f, (double) -0.1f } })
    {
        mix->setValue (k.slider);
        mix->sendActions (ui::Control::valueChanged);
        EXPECT_EQ (mix->getValue(), k.engine) << k.slider;
        EXPECT_EQ (headphone->getSlider().getValue(), k.engine) << k.slider;
    }
    mix->setValue (0.8);
    mix->sendActions (ui::Control::valueChanged);
    page->onDoubleTap (*mix);
    EXPECT_EQ (headphone->getSlider().getValue(), 0.0);
    auto* shown = sliderOf (*page, "Cue/Master ratio");
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (shown->getValue(), 0.0);

    // The controller's knob moves the mix: the page shows it.
    headphone->setHeadphoneMix (-0.75);
    platform::NotificationCenter::defaultCenter().post ("DeviceNotificationMasterHPRatioChanged");
    EXPECT_EQ (sliderOf (*page, "Cue/Master ratio")->getValue(), -0.75);
    page.reset();
    platform::UserDefaults::setStandardFile ({});
}
