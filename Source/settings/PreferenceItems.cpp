#include "PreferenceItems.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
juce::var makeItem (const juce::StringArray& topics, juce::Colour cellText)
{
    juce::DynamicObject::Ptr rows (new juce::DynamicObject());
    for (int row = 0; row < topics.size(); ++row)
        rows->setProperty (juce::String (row), topics[row]);
    juce::DynamicObject::Ptr made (new juce::DynamicObject());
    made->setProperty ("ValueList", rows.get());
    made->setProperty ("CellTextColor", cellText.toString());
    return made.get();
}

const juce::NamedValueSet& items()
{
    static const auto all = []
    {
        juce::NamedValueSet made;
        // The help topics of the compact controller family.
        made.set ("Hints Tiko4", makeItem ({ "SettingHintTiko1", "SettingHintTiko2", "SettingHintTiko3", "SettingHintTiko4",
                                             "SettingHintTiko5", "SettingHintTiko6", "SettingHintTiko7" },
                                           juce::Colours::black));
        return made;
    }();
    return all;
}
} // namespace

juce::var PreferenceItems::item (const juce::String& title)
{
    if (title.isEmpty())
        return {};
    return items()[juce::Identifier (title)];
}
