/*
 * Gives the known table types one shared set of colours and heights, held as optionals so that
 * users can tell unset values apart.
 */
#include "TableConfig.h"

namespace browser
{

TableConfig::TableConfig (int tableType) { setUpTableType (tableType); }

void TableConfig::setUpTableType (int tableType)
{
    // Another type changes nothing, so values from an earlier set-up stay.
    if (tableType >= 0 && tableType <= 10)
        setUpTableDefault();
}

void TableConfig::setUpTableDefault()
{
    backgroundColor = juce::Colours::black;
    sectionIndexColor = juce::Colour (180, 180, 180);
    sectionIndexBackgroundColor = juce::Colours::transparentBlack;
    sectionIndexTrackingBackgroundColor = juce::Colour (38, 38, 38);
    separatorColor = juce::Colours::transparentBlack;
    rowHeight = 52.5;
    sectionHeaderHeight = 20.0;
}

} // namespace browser
