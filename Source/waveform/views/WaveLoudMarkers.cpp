/*
 * Paints the overview's markers as two filled polygons each: a black one, then a smaller coloured
 * one whose uncovered rim is the outline. Corners are given in twelfths of the frame, so the
 * shapes stretch with the view.
 */
#include "WaveLoudMarkers.h"

namespace waveform
{

namespace
{

// Corners are joined in the order given and the last is closed back to the first.
void fillPolygon (juce::Graphics& g, juce::Colour colour, std::initializer_list<juce::Point<float>> corners)
{
    juce::Path p;
    bool first = true;
    for (auto c : corners)
    {
        if (first)
            p.startNewSubPath (c);
        else
            p.lineTo (c);
        first = false;
    }
    p.closeSubPath();
    g.setColour (colour);
    g.fillPath (p);
}

} // namespace

void WaveLoudCueMarker::draw (juce::Graphics& g)
{
    const auto w = (float) getFrame().getWidth(), h = (float) getFrame().getHeight();
    fillPolygon (g, juce::Colours::black, { { w / 2, h / 12 }, { 0, 13 * h / 12 }, { w, 13 * h / 12 } });
    fillPolygon (g, juce::Colour::fromFloatRGBA (250.0f / 255.0f, 140.0f / 255.0f, 0.0f, 1.0f),
                 { { w / 2, 2 * h / 12 }, { w / 12, h }, { 11 * w / 12, h } });
}

void WaveLoudPhraseMarker::draw (juce::Graphics& g)
{
    const auto w = (float) getFrame().getWidth(), h = (float) getFrame().getHeight();
    // Both diamonds are centred at 7/12 of the height; the black one reaches 6/12 up and down, the
    // coloured one 5/12.
    fillPolygon (g, juce::Colours::black, { { w / 2, h / 12 }, { 0, 7 * h / 12 }, { w / 2, 13 * h / 12 }, { w, 7 * h / 12 } });
    fillPolygon (g, phraseColor, { { w / 2, 2 * h / 12 }, { w / 12, 7 * h / 12 }, { w / 2, h }, { 11 * w / 12, 7 * h / 12 } });
}

} // namespace waveform
