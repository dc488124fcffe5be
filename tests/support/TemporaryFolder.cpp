#include "TemporaryFolder.h"

#include <stdlib.h>

#include <stdexcept>
#include <vector>

namespace testkit
{

namespace
{
juce::File makeUniqueFolder()
{
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("dj-test-XXXXXX")
                             .getFullPathName()
                             .toStdString();
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back ('\0');
    if (mkdtemp (path.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder from " + pattern);
    return juce::File (juce::String (path.data()));
}
} // namespace

TemporaryFolder::TemporaryFolder()
    : folder (makeUniqueFolder())
{
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}

} // namespace testkit
