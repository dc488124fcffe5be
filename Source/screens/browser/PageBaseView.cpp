/*
 * Gives a browser page's content view its black background on construction.
 */
#include "PageBaseView.h"

namespace browser
{

PageBaseView::PageBaseView() { setBackgroundColour (juce::Colours::black); }

} // namespace browser
