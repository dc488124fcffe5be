#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/waveform/views/WaveZoomTwinView.h"

#include <array>
#include <memory>

namespace deck
{

class DeckButton_Grid;
class DeckZoomWaves;

// The deck area of the vertical waveform layout: the two-deck zoom waveform
// drawn top to bottom (a standard and a taller compact-controller variant,
// one shown), and per deck a control column (wave-edit toggle, slicer, zoom
// in / reset / out, beat-grid button), the grid SET and RESET buttons and a
// count-down label. Zoom buttons change the deck's span (625 to 10,000 ms,
// reset 2,500), stored in the user defaults and given to the deck's
// waveform at once; beat-synchronised decks zoom together.
//
// Arrays of two are deck 1 then deck 2; controls carry their deck number as
// tag.
//
// Threads: the main thread only.
class VerticalWaveView : public ui::View
{
public:
    static constexpr unsigned kMinSpan = 625, kMaxSpan = 10000, kResetSpan = 2500;

    VerticalWaveView (DeckZoomWaves& waves, DeckButton_Grid& grid, ui::Rect frame = {});

    void createView();
    void createWave();
    // Layout flag 0 standard, 1 compact controller; with `load` also the
    // caption colours and plate images.
    void resizeObject (int layoutFlag, bool load);

    // Zoom span after one step in or out; other values stay as they are.
    static unsigned zoomIn (unsigned span);
    static unsigned zoomOut (unsigned span);

    void btnZoomInDidPush (const ui::View& sender) { zoom (sender, zoomIn (spanOf (sender))); }
    void btnZoomOutDidPush (const ui::View& sender) { zoom (sender, zoomOut (spanOf (sender))); }
    void btnZoomResetDidPush (const ui::View& sender) { zoom (sender, kResetSpan); }
    void btnWaveEditDidPush (const ui::View& sender);
    void closeWaveEdit();
    void resizeWaveEditView (int deckNumber, bool isOnPosi);

    // Column x of a deck (design points).
    double columnX (int deck) const { return deck == 0 ? 55.0 + x_waveBtnOffset[0] : 580.0 - x_waveBtnOffset[1]; }

    std::shared_ptr<waveform::WaveZoomTwinView> ZoomTwinView_, TikoZoomTwinView_;
    std::array<std::shared_ptr<ui::View>, 2> WaveEditBackView_;
    std::array<std::shared_ptr<ui::ImageView>, 2> WaveEditView_, ZoomViewBtnBack_, GridView_, GridSetView_, GridResetView_;
    std::array<std::shared_ptr<ui::Button>, 2> WaveEditBtn_, SlicerBtn_, ZoomInBtn_, ResetBtn_, ZoomOutBtn_, GridBtn_, GridSetBtn_, GridResetBtn_;
    std::array<std::shared_ptr<ui::Label>, 2> SlicerLabel_, ResetLabel_, GridLabel_, GridSetLabel_, GridResetLabel_, CountLabel_;
    std::array<ui::Rect, 2> CountLabelRect_;

    juce::String typeName() const override { return "VerticalWaveView"; }

private:
    unsigned spanOf (const ui::View& sender) const;
    void zoom (const ui::View& sender, unsigned span);
    void setSpan (int deck, unsigned span, int zoomValue, bool toHolder);
    void placeColumn (int deck, int layoutFlag, double baseHeight);
    std::shared_ptr<ui::Button> makeButton (ui::View& parent, int tag, const juce::String& identifier);
    std::shared_ptr<ui::Label> makeCaption (ui::Button& button, const juce::String& key);

    DeckZoomWaves& waves;
    DeckButton_Grid& grid;
    std::shared_ptr<ui::View> BackgroundView_, BackgroundTopView_;
    std::array<double, 2> x_waveBtnOffset { 0.0, 0.0 };
    bool isCreateWave = false;
};

} // namespace deck
