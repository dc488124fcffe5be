#pragma once

#include "Source/Platform/UI/Label.h"
#include "Source/screens/shell/AppFont.h"

#include <memory>

namespace settings
{

// A label at one end of a settings slider ("MIN", "CUE", ...): black, the
// application font id 3 at 14 points, not scaled to the screen.
inline std::shared_ptr<ui::Label> sliderEndLabel (const juce::String& text, juce::Justification justification)
{
    auto label = std::make_shared<ui::Label>();
    label->setText (text);
    label->setTextColour (juce::Colours::black);
    label->setJustification (justification);
    label->setFont (shell::AppFont::fontWithFontID (3, 14.0));
    return label;
}

} // namespace settings
