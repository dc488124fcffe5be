#pragma once

#include "Source/Platform/UI/AlertController.h"

namespace share
{

// Hands a recording file or an uploaded mix's address to other
// applications. The desktop has no share sheet: a small panel offers "Copy
// address" (to the clipboard) and, for a file, "Show in folder" (the
// desktop opener on the file's folder, as one argument, no shell).
//
// Threads: the main thread only.
struct ShareBetweenApps
{
    // Nothing for an empty path. The panel, or null.
    static std::shared_ptr<ui::AlertController> fileShareBetweenApps (const juce::String& fullPath, ui::ViewController& presenter);
    // Target 1: the text is the address; target 0: the Mixcloud site's
    // address followed by the text. Nothing for an empty text.
    static std::shared_ptr<ui::AlertController> linkShareBetweenApps (int target, const juce::String& stored,
                                                                      ui::ViewController& presenter);
    // What a panel of fileShareBetweenApps opens for "Show in folder".
    static juce::String folderUrlOf (const juce::String& fullPath);
};

} // namespace share
