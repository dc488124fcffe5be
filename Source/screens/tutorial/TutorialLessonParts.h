#pragma once

#include "Source/Platform/UI/Geometry.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/screens/shell/CommonDefinition.h"

// What the lessons' pages share: the entry controller's model, the design
// frames of a full-page illustration and of Next, the allow-list and the
// deck screen's targets by identifier.
namespace tutorial::lessonParts
{
inline const char* const kEntryModel = "KZT-410";
inline const ui::Rect kFullPage { 15, 15, 637, 345 };
inline const ui::Rect kNextFrame { 552, 286, 100, 32 };

inline djplay::MidiFilterManager& allowList()
{
    return djplay::MidiFilterManager::getInstance();
}

inline ui::Rect target (const char* name)
{
    return shell::CommonDefinition::getRectTargetSearch (name);
}
} // namespace tutorial::lessonParts
