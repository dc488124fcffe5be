#pragma once

#include <juce_core/juce_core.h>

namespace testkit
{

// A folder of the test's own under the system's temporary folder, removed by
// the destructor. The name is made unique with mkdtemp, so test processes
// running side by side never share (and never delete) each other's folders.
class TemporaryFolder
{
public:
    // Where the folder lives: the system's temporary folder, or memory
    // (/dev/shm where the machine has it), for tests that sync files to the
    // disk many times and are about process deaths, not power cuts.
    enum class Backing
    {
        disk,
        memory
    };

    explicit TemporaryFolder (Backing backing = Backing::disk);
    ~TemporaryFolder();

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    const juce::File& get() const { return folder; }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;
};

} // namespace testkit
