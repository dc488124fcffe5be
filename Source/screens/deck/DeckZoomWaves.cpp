/*
 * Answers the zoom views' questions about the two decks and passes their touches, frame requests
 * and zoom changes on to the engine. Player state is looked up afresh at each call, from the
 * screen's facade to the deck's player and on to its state or record; a null on the way ends in a
 * neutral answer (0 or false) or in no action. prepareLayout sizes both decks for a layout and
 * hands the derived zoom to applyZoom, which checks its range before writing it.
 */
#include "DeckZoomWaves.h"

#include "DeckDJSystemNotifyUpdateGUI.h"
#include "JogMainViewController.h"

#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiZoomWaveUpdater.h"
#include "Source/DJSystemFunction/UI/djplay_WaveZoom.h"
#include "Source/Platform/UI/Screen.h"

namespace deck
{

namespace
{
// Masks for the upper half of the 64-bit sync state once it is shifted down by 32, so they test
// bits 44 and 40 of the whole value.
constexpr std::uint64_t kBeatSyncOn = 0x1000, kSyncBit = 0x100;
constexpr std::int32_t kDemoTrackType = 8;
} // namespace

DeckZoomWaves::DeckZoomWaves (JogMainViewController& s) : screen (s) {}

int DeckZoomWaves::displayMode() const { return (int) screen.DisplayMode_; }
int DeckZoomWaves::connectDeviceType() const { return (int) screen.ConnectDeviceType_; }
double DeckZoomWaves::screenWidth() const { return screen.geometry().screenSize.width; }

// Index 0 is deck 1; any other index reads deck 2. The caller gets a vector of its own.
std::vector<std::uint64_t> DeckZoomWaves::beats (int deck) const
{
    return deck == 0 ? screen.beats1_() : screen.beats2_();
}

// A missing facade, player or state reads as 0, for which DeckStateFormat::isLoaded and isPlaying
// are both false.
std::uint32_t DeckZoomWaves::playMode (int deck) const
{
    auto* facade = screen.getDJSystemFunction_();
    auto* player = facade != nullptr ? facade->getPlayer (deck) : nullptr;
    auto* state = player != nullptr ? player->getState() : nullptr;
    return state != nullptr ? state->getPlayMode() : 0u;
}

bool DeckZoomWaves::isSlipMode (int deck) const
{
    auto* facade = screen.getDJSystemFunction_();
    auto* player = facade != nullptr ? facade->getPlayer (deck) : nullptr;
    auto* state = player != nullptr ? player->getState() : nullptr;
    return state != nullptr && state->isSlipMode();
}

bool DeckZoomWaves::isLooping (int deck) const
{
    auto* facade = screen.getDJSystemFunction_();
    auto* player = facade != nullptr ? facade->getPlayer (deck) : nullptr;
    auto* state = player != nullptr ? player->getState() : nullptr;
    return state != nullptr && state->isLooping();
}

// Without a facade or player the touch is dropped and the caller is not told.
void DeckZoomWaves::eventJogTouch (int deck, int code, int value)
{
    if (auto* facade = screen.getDJSystemFunction_())
        if (auto* player = facade->getPlayer (deck))
            player->eventJogTouch (code, value);
}

void DeckZoomWaves::touchTwinWave (int deck, int slot, bool on)
{
    if (auto* facade = screen.getDJSystemFunction_())
        facade->touchTwinWave (deck, slot, on);
}

void DeckZoomWaves::notifyZoom()
{
    if (auto* facade = screen.getDJSystemFunction_())
        if (auto* updater = facade->getUiManager().getZoomWaveUpdater())
            updater->notifyZoom();
}

// The checks come before the first write, so a refused zoom changes neither the player's setting
// nor the holder. The limits themselves are accepted: 50 and 36000 pass, 49 and 36001 return
// false.
bool DeckZoomWaves::applyZoom (int deck, int zoom)
{
    auto* facade = screen.getDJSystemFunction_();
    auto* player = facade != nullptr ? facade->getPlayer (deck) : nullptr;
    auto* holder = player != nullptr ? player->getWaveZoom() : nullptr;
    // A zoom from an unset or broken width (0, or negative) would stall or
    // reverse the waveform: the deck keeps the zoom it has.
    if (holder == nullptr || zoom < kMinZoom || zoom > kMaxZoom)
        return false;
    // The UI player keeps the zoom too: each frame it sets the holder's from
    // it (scaled by the deck's tempo).
    player->setZoomSettings (zoom, player->getSlicerWidth());
    // The holder's lock covers only its own write; the player's setting is already stored by then.
    const std::lock_guard<std::recursive_mutex> held (holder->getLock());
    holder->setZoom (zoom);
    return true;
}

// A mode other than 1 or 2 takes the jog widths and span, which are loaded first as the default.
void DeckZoomWaves::prepareLayout (int mode)
{
    auto* facade = screen.getDJSystemFunction_();
    if (facade == nullptr)
        return;
    // Scale and widths are cut to whole numbers before they are multiplied: a data width of 400.5
    // points at scale 2 gives 800 pixels, not 801.
    const int scale = (int) ui::Screen::scale();
    const bool compact = connectDeviceType() == 1 || connectDeviceType() == 2;
    for (int deck = 0; deck < 2; ++deck)
    {
        const auto d = (size_t) deck;
        float width = screen.m_Jwidth, dataWidth = screen.m_JdataWidth;
        auto span = JogZoomWaveTime[d];
        if (mode == 1)
            width = screen.m_Hwidth, dataWidth = screen.m_HdataWidth, span = HorizontalZoomWaveTime[d];
        else if (mode == 2)
        {
            width = compact ? screen.m_VTikowidth : screen.m_Vwidth;
            dataWidth = compact ? screen.m_VTikodataWidth : screen.m_VdataWidth;
            span = VerticalZoomWaveTime[d];
        }
        facade->setWaveViewSize (deck, scale * (int) dataWidth);
        if (auto* player = facade->getPlayer (deck))
        {
            // The view width is the slicer's: its domain fills the lane.
            player->setZoomSettings (player->getZoomSetting(), scale * (int) width);
            // Runs after the new view width is set, because applyZoom passes the player's slicer
            // width back along with the zoom. If the derived zoom is refused, the new width still
            // stands.
            applyZoom (deck, DeckDJSystemNotifyUpdateGUI::zoomFor (dataWidth, (unsigned) span, width));
        }
    }
}

// The engine picks the deck beside the sync master, so the answer is the same for either deck
// index.
bool DeckZoomWaves::otherDeckFollowsZoom (int deck) const
{
    auto* facade = screen.getDJSystemFunction_();
    auto* state = facade != nullptr ? facade->getUiManager().getStateOfDeckBesideSyncMaster() : nullptr;
    if (state == nullptr)
        return false;
    // Both bits are needed: an upper word of 0x1100 gives true, 0x1000 alone gives false.
    const auto word = state->getSyncState() >> 32;
    juce::ignoreUnused (deck);
    return (word & kBeatSyncOn) != 0 && (word & kSyncBit) != 0;
}

waveform::WaveZoomTwinView::Widths DeckZoomWaves::viewWidths() const
{
    waveform::WaveZoomTwinView::Widths widths;
    widths.Hwidth = screen.m_Hwidth, widths.HdataWidth = screen.m_HdataWidth;
    widths.Jwidth = screen.m_Jwidth, widths.JdataWidth = screen.m_JdataWidth;
    widths.VdataWidth = screen.m_VdataWidth, widths.VTikodataWidth = screen.m_VTikodataWidth;
    return widths;
}

// A deck without a track record counts as not being a demo track.
bool DeckZoomWaves::isDemoTrack (int deck) const
{
    auto* facade = screen.getDJSystemFunction_();
    auto* player = facade != nullptr ? facade->getPlayer (deck) : nullptr;
    const auto* record = player != nullptr ? player->getTrackRecord() : nullptr;
    return record != nullptr && record->id.audioType == kDemoTrackType;
}

} // namespace deck
