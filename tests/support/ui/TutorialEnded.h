#pragma once

// The settings of a user who has ended the tutorial once, for runs of the
// application in a home folder of a test's or benchmark's own.

#include <juce_core/juce_core.h>

namespace testkit
{

// Stores the tutorial's end version in the application's settings under
// `home` (with whatever is stored there already) unless they hold the key.
// Such a user's deck screen opens without the tutorial; a run that wants a
// first start stores an empty version first.
inline void storeTutorialEnded (const juce::File& home)
{
    const auto file = home.getChildFile (".config/BrenmarDJ/UserDefaults.json");
    auto settings = file.existsAsFile() ? juce::JSON::parse (file) : juce::var (new juce::DynamicObject());
    auto* object = settings.getDynamicObject();
    if (object == nullptr || object->hasProperty ("TUTORIAL_END_VER"))
        return;
    object->setProperty ("TUTORIAL_END_VER", "0.1.0");
    file.getParentDirectory().createDirectory();
    file.replaceWithText (juce::JSON::toString (settings));
}

} // namespace testkit
