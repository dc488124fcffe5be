/*
 * Pushes engine and stored state to the wave screen: pad-effect flags go out as one notification
 * per call, and zoom spans are copied from one deck to the other. syncWaveRange stores each span
 * in both the waves object and the user defaults, then uses zoomFor to turn the span of the layout
 * on show into a zoom for the receiving deck.
 */
#include "DeckDJSystemNotifyUpdateGUI.h"

#include "DeckZoomWaves.h"
#include "JogMainViewController.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"

namespace deck
{

namespace
{
const char* const kHorizontalKeys[2] = { "DECK1_HORAIZONTAL_WAVE", "DECK2_HORAIZONTAL_WAVE" };
const char* const kVerticalKeys[2] = { "DECK1_VERTICAL_WAVE", "DECK2_VERTICAL_WAVE" };
} // namespace

int DeckDJSystemNotifyUpdateGUI::zoomFor (float dataWidth, unsigned spanMs, float viewWidth)
{
    // Both widths lose their fraction first. Multiplying before dividing keeps small ratios: 600
    // columns, 4000 ms and a view of 300 give 600 * 4000 / 300 = 8000.
    const auto w = (std::int32_t) viewWidth;
    return w == 0 ? 0 : (std::int32_t) dataWidth * (std::int32_t) spanMs / w;
}

void DeckDJSystemNotifyUpdateGUI::updatePadFx (DeckZoomWaves& waves, int deck)
{
    auto* facade = waves.screen.getDJSystemFunction_();
    auto* effecter = facade != nullptr ? facade->getUiManager().getEffecter() : nullptr;
    juce::NamedValueSet info;
    for (int k = 0; k < 8; ++k)
    {
        // Stays false with no effecter, no pad component or a negative deck, so the post still
        // carries all eight flags.
        bool on = false;
        if (effecter != nullptr && deck >= 0)
            if (auto* pads = effecter->getPadComp (deck))
                on = pads->isPadFxOn ((unsigned) k);
        info.set ("ON_OFF_" + juce::String (k), on);
    }
    platform::NotificationCenter::defaultCenter().post ("FxPadUpdate" + juce::String (deck), &typeid (DeckDJSystemNotifyUpdateGUI), info);
}

void DeckDJSystemNotifyUpdateGUI::syncWaveRange (DeckZoomWaves& waves, int deck)
{
    // `deck` is the receiver: 1 takes the spans stored for index 0, and 0 takes those for index 1.
    const int to = deck != 0 ? 1 : 0, from = 1 - to;
    auto& defaults = platform::UserDefaults::standard();
    const auto h = (unsigned) defaults.integerForKey (kHorizontalKeys[from]);
    waves.HorizontalZoomWaveTime[(size_t) to] = h;
    defaults.setInteger (h, kHorizontalKeys[to]);
    const auto v = (unsigned) defaults.integerForKey (kVerticalKeys[from]);
    waves.VerticalZoomWaveTime[(size_t) to] = v;
    defaults.setInteger (v, kVerticalKeys[to]);

    auto& s = waves.screen;
    const int mode = waves.displayMode();
    const int type = waves.connectDeviceType();
    int zoom = 0;
    if (mode == 0)
        zoom = zoomFor (s.m_JdataWidth, (unsigned) waves.JogZoomWaveTime[(size_t) to], s.m_Jwidth);
    else if (mode == 1)
        zoom = zoomFor (s.m_HdataWidth, h, s.m_Hwidth);
    else if (mode == 2 && (type == 0 || type == 3 || type == 4))
        zoom = zoomFor (s.m_VdataWidth, v, s.m_Vwidth);
    else if (mode == 2)
        zoom = zoomFor (s.m_VTikodataWidth, v, s.m_VTikowidth);
    // The jog layout keeps its own zoom.
    if (mode != 0)
        waves.applyZoom (to, zoom);
}

} // namespace deck
