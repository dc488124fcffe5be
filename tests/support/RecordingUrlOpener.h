#pragma once

#include "Source/Platform/App/UrlOpener.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <thread>

namespace testkit
{

// The desktop's URL opener replaced by a script of the test's own: it
// writes its argument count and its last argument (the URL) to a record
// file. The opener is put back by the destructor.
struct RecordingUrlOpener
{
    RecordingUrlOpener()
    {
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$2\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n", false, false, "\n");
        script.setExecutePermission (true);
        platform::UrlOpener::setCommand ({ script.getFullPathName(), record.getFullPathName() });
    }

    ~RecordingUrlOpener() { platform::UrlOpener::setCommand ({}); }

    // The lines the opener wrote, once it has run (empty if it never does);
    // the record is removed for the next one.
    juce::StringArray waitForRecord()
    {
        for (int i = 0; i < 1000 && ! record.existsAsFile(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        auto lines = juce::StringArray::fromLines (record.loadFileAsString());
        record.deleteFile();
        return lines;
    }

    TemporaryFolder folder;
    juce::File script = folder.file ("opener.sh");
    juce::File record = folder.file ("record");
};

} // namespace testkit
