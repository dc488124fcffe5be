/*
 * Lays the track row out again around a rank number, scaling horizontal places and most widths to
 * the usable width while icon heights and vertical places stay fixed.
 */
#include "SuggestionTrackCell.h"

namespace browser
{

SuggestionTrackCell::SuggestionTrackCell (const juce::String& reuseIdentifier) : TrackCell (reuseIdentifier)
{
    trackNum = std::make_shared<CellLabel> (fontSizeSmall, juce::Justification::centred);
    trackNum->setTextColour (juce::Colour (230, 230, 230));
    trackNum->userInteractionEnabled = false;
    addSubview (trackNum);
    createAndAddOverlayViews();
}

void SuggestionTrackCell::layoutSubviews()
{
    TrackCell::layoutSubviews();
    // At half the design width s is 0.5, and the rank column runs from 3.75 to 18.5.
    const double s = usableWidth() / kDesignWidth, h = height();
    trackNum->setText (juce::String (row + 1));
    trackNum->setFrame ({ 7.5 * s, 0.0, 29.5 * s, h });
    trackTypeImage->setFrame ({ 44.0 * s, 14.0, 24.0, 24.0 });
    artwork->setFrame ({ 81.0 * s, 7.0, 38.0 * s, 38.0 });
    artist->setFrame ({ 304.0 * s, 0.0, 126.0 * s, h });
    time->setFrame ({ 445.0 * s, 0.0, 56.0 * s, h });
    bpm->setFrame ({ 516.0 * s, 0.0, 46.0 * s, h });
    key->setFrame ({ 580.0 * s, 0.0, 35.0 * s, h });
    menu->setFrame ({ 621.0 * s, 0.0, 52.0, h });
    constexpr double kTitleX = 132.5;
    // Each icon call returns where the next item may start, in design units. If the icons end at
    // 150.5 with s at 1, the shift is 18: the title starts at 150.5 and narrows from 159 to 141,
    // so its right edge stays at 291.5, clear of the artist column.
    double end = layoutDeckIcon1 (audioID, kTitleX, getBounds());
    end = layoutDeckIcon2 (audioID, end, getBounds());
    const double shift = (end - kTitleX) * s;
    title->setFrame ({ kTitleX * s + shift, 0.0, std::max (0.0, 159.0 * s - shift), h });
    title->addGradientMask();
    artist->addGradientMask();
}

} // namespace browser
