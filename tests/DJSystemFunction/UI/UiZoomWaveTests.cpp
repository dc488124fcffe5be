#include "BridgeTestRig.h"
#include "GeneratedZoomSource.h"

#include "Source/DJ/DjPlayer/Unit/Slicer/IDjPlayerSlicer.h"
#include "Source/DJSystemFunction/UI/djplay_UiZoomWaveUpdater.h"
#include "Source/DJSystemFunction/UI/djplay_WaveZoom.h"

namespace
{

using bridgetest::GeneratedZoomSource;
using djplay::WaveZoom;

// Both decks' holders 400 columns wide, reading generated columns.
struct ZoomRig
{
    ZoomRig()
    {
        for (int deck = 0; deck < 2; ++deck)
        {
            zoom (deck).setViewSize (400);
            zoom (deck).setColumnSource (&sources[deck]);
        }
    }
    ~ZoomRig()
    {
        for (int deck = 0; deck < 2; ++deck)
            zoom (deck).setColumnSource (nullptr);
    }
    WaveZoom& zoom (int deck) { return *bridge.player (deck).getWaveZoom(); }

    bridgetest::BridgeRig bridge;
    GeneratedZoomSource sources[2] { GeneratedZoomSource (60000), GeneratedZoomSource (60000) };
};

} // namespace

// The zoom keeps the waveform's visual speed: the setting at the deck's
// tempo, never below 1,000 ms across the view.
TEST (UiZoomWave, ZoomFollowsTheSettingAtTheDecksTempo)
{
    struct Case
    {
        int setting;
        float slider; // the screen's tempo slider at range 10 (minus is faster)
        int zoom;
    };
    const Case cases[] = { { 625, 0.0f, 1000 }, { 1500, -0.8f, 1620 }, { 2000, 0.0f, 2000 }, { 2000, 0.5f, 1900 } };
    ZoomRig z;
    z.bridge.load (0, 120.0);
    auto& player = z.bridge.player (0);
    for (const auto& k : cases)
    {
        player.setTempoFromScreen (k.slider);
        z.bridge.settle();
        player.setZoomSettings (k.setting, 0);
        EXPECT_EQ (player.prepareZoomSnapshot(), 0);
        EXPECT_EQ (z.zoom (0).getZoom(), k.zoom) << k.setting << " at " << k.slider;
        EXPECT_EQ (z.zoom (0).getMarkers()[3], k.zoom);
    }
}

// A 4-unit slicer centres the frame on its third boundary and, with a
// slicer width, its domain fills that many columns; its boundaries travel
// as markers 5..9.
TEST (UiZoomWave, AFourUnitSlicerCentresTheFrameOnItsThirdBoundary)
{
    ZoomRig z;
    z.bridge.load (0, 120.0);
    auto& player = z.bridge.player (0);
    auto* slicer = player.getDeck()->getSlicer();
    ASSERT_NE (slicer, nullptr);
    slicer->setUnitNum (4);
    slicer->activate (true);
    z.bridge.settle();
    ASSERT_TRUE (slicer->isActive());
    const auto stat = slicer->getStat();
    ASSERT_EQ (stat.unitNum, 4);
    player.setZoomSettings (1000, 200);
    ASSERT_EQ (player.prepareZoomSnapshot(), 0);
    const auto& markers = z.zoom (0).getMarkers();
    EXPECT_EQ (markers[4], 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (markers[(size_t) (5 + i)], (int) stat.boundariesMs[(size_t) i]) << i;
    for (int i = 10; i < 14; ++i)
        EXPECT_EQ (markers[(size_t) i], WaveZoom::kNoMarker) << i;
    const int span = (int) stat.boundariesMs[4] - (int) stat.boundariesMs[0];
    EXPECT_EQ (z.zoom (0).getZoom(), span * 400 / 200);
    const int middle = (int) stat.boundariesMs[2];
    const double msPerColumn = z.zoom (0).getZoom() / 400.0;
    EXPECT_NEAR ((markers[1] + markers[2] + 1) / 2.0, middle, msPerColumn);
}

// notifyZoom: both decks ready give exactly one two-deck message with count
// 16; only deck 1 ready its one-deck message; no callback nothing.
TEST (UiZoomWave, NotifyZoomSendsBothDecksInOneMessage)
{
    ZoomRig z;
    z.bridge.load (0, 120.0);
    z.bridge.load (1, 126.0);
    auto& updater = *z.bridge.manager->getZoomWaveUpdater();
    z.bridge.delegate.take();
    updater.notifyZoom();
    EXPECT_EQ (z.bridge.delegate.take(), std::vector<std::string> { "zoom both 16" });

    z.zoom (0).setColumnSource (nullptr);
    z.zoom (0).setTrack ({});
    updater.notifyZoom();
    EXPECT_EQ (z.bridge.delegate.take(), std::vector<std::string> { "zoom deck 1 16" });

    z.zoom (0).setColumnSource (&z.sources[0]);
    z.zoom (1).setViewSize (0);
    updater.notifyZoom();
    EXPECT_EQ (z.bridge.delegate.take(), std::vector<std::string> { "zoom deck 0 16" });

    z.bridge.manager->setCallBack (nullptr);
    z.zoom (1).setViewSize (400);
    updater.notifyZoom();
    EXPECT_TRUE (z.bridge.delegate.take().empty());
    EXPECT_FALSE (updater.isEnabled());
}
