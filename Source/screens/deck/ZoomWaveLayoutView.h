#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/waveform/views/WaveZoomTwinView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

namespace deck
{

class DeckButton_Grid;
class DeckZoomWaves;

// What the horizontal and vertical waveform layouts share: the two-deck zoom
// waveform (a standard and a taller compact-controller variant, one shown),
// and per deck a control column (wave-edit toggle, slicer, zoom in / reset /
// out, beat-grid button), the grid SET and RESET buttons and a count-down
// label. Zoom buttons step the deck's span by halves between the layout's
// least and greatest span, store it in the user defaults and give it to the
// deck's waveform at once; beat-synchronised decks zoom together. The
// layouts supply their spans, backgrounds and the places of the grid
// buttons and count-down labels.
//
// Arrays of two are deck 1 then deck 2; controls carry their deck number as
// tag.
//
// Threads: the main thread only.
class ZoomWaveLayoutView : public ui::View
{
public:
    void createView();
    void createWave();
    // Layout flag 0 standard, 1 compact controller; with `load` also the
    // caption colours and plate images.
    void resizeObject (int layoutFlag, bool load);

    void btnZoomInDidPush (const ui::View& sender) { zoom (sender, stepIn (spanOf (sender), span.minimum, span.maximum)); }
    void btnZoomOutDidPush (const ui::View& sender) { zoom (sender, stepOut (spanOf (sender), span.minimum, span.maximum)); }
    void btnZoomResetDidPush (const ui::View& sender) { zoom (sender, span.reset); }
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

protected:
    // A layout's zoom spans (ms) and where they are kept.
    struct Spans
    {
        unsigned minimum, maximum, reset;
        std::array<std::int64_t, 2>& held;
        const char* const* keys; // user-default key per deck
    };
    // A layout's own names and small differences.
    struct Traits
    {
        const char* suffix;                   // "H" or "V", ends the deck 1 control identifiers
        const char* gridIdentifiers[2];       // grid button identifier per deck
        int zoomViewTag;                      // given to the zoom waveforms
        bool floorWidth;                      // floor the waveform width (else its height)
        juce::Colour countBackground;         // count-down label background
        const char* countIdentifier;          // deck 1 count-down label identifier, or empty
        bool whiteZoomCaptions;               // slicer and reset captions white (else grey)
    };

    ZoomWaveLayoutView (DeckZoomWaves& waves, DeckButton_Grid& grid, Spans spans, Traits traits, ui::Rect frame);

    // Span after one step in (halved) or out (doubled) on the ladder from
    // `minimum` to `maximum`; spans off the ladder stay as they are.
    static unsigned stepIn (unsigned span, unsigned minimum, unsigned maximum);
    static unsigned stepOut (unsigned span, unsigned minimum, unsigned maximum);

    virtual void createBackgrounds() = 0;
    virtual void placeBackgrounds (double baseHeight) = 0;
    virtual juce::String countText() const { return "- Beats"; }
    // Grid SET / RESET and count-down label places of a deck (design points).
    virtual void placeGridAndCount (int deck, bool compact, double baseHeight) = 0;
    // Whether a wave-edit column showing only the slicer may fold to it.
    virtual bool slicerMayStay() const { return true; }
    // Waveform width and data width the zoom value is worked out from.
    virtual std::pair<float, float> zoomWidths() const = 0;

    static ui::Rect design (double x, double y, double w, double h, double baseH, bool self = true);

    DeckZoomWaves& waves;
    DeckButton_Grid& grid;

private:
    unsigned spanOf (const ui::View& sender) const;
    void zoom (const ui::View& sender, unsigned span);
    void setSpan (int deck, unsigned span, int zoomValue, bool toHolder);
    void placeColumn (int deck, int layoutFlag, double baseHeight);
    std::shared_ptr<ui::Button> makeButton (ui::View& parent, int tag, const juce::String& identifier);
    std::shared_ptr<ui::Label> makeCaption (ui::Button& button, const juce::String& key);

    Spans span;
    Traits traits;
    std::array<double, 2> x_waveBtnOffset { 0.0, 0.0 };
    bool isCreateWave = false;
};

} // namespace deck
