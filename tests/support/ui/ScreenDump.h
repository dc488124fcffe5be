#pragma once

#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

namespace testkit
{

// The top-left `width` × `height` pixels of the X display, dumped with xwd
// into `folder` as <name>.xwd and read back; a null image (and a failed
// expectation) when xwd or the reading fails. For the window tests, which
// link the tool runner and the dump reader.
inline juce::Image dumpDisplay (TemporaryFolder& folder, const juce::String& name, int width, int height)
{
    const auto file = folder.file (name + ".xwd");
    const auto result = runTool ("xwd", { "-root", "-silent", "-out", file.getFullPathName() }, 20000);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    const auto dump = readXwd (file);
    EXPECT_TRUE (dump.error.isEmpty()) << dump.error;
    if (result.exitCode != 0 || ! dump.error.isEmpty())
        return {};
    return dump.image.getClippedImage ({ 0, 0, width, height }).createCopy();
}

} // namespace testkit
