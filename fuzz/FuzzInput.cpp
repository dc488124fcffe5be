/*
 * Gives the reader fuzzers a file made from the input bytes and a fixed series of reads to run on
 * it, and gives fuzzers that write files a temporary folder. An InputFile has to stay alive while
 * its location is being opened, since that path names its descriptor.
 */
#include "FuzzInput.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzing
{

InputFile::InputFile (const std::uint8_t* data, std::size_t size)
{
    descriptor = ::memfd_create ("fuzz-input", 0);
    if (descriptor < 0)
        return;

    std::size_t written = 0;
    while (written < size)
    {
        const auto n = ::write (descriptor, data + written, size - written);
        // A short write just continues the loop; zero counts as failure, as it would otherwise
        // loop forever.
        if (n <= 0)
        {
            ::close (descriptor);
            // Makes isValid() false and keeps the destructor from closing the descriptor twice.
            descriptor = -1;
            return;
        }
        written += (std::size_t) n;
    }
}

InputFile::~InputFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

juce::String InputFile::location() const
{
    return "/proc/self/fd/" + juce::String (descriptor);
}

void exerciseReader (vqxfrm::AbstractReader& reader)
{
    static std::vector<vqxfrm::Float2> frames (4096);
    const auto length = (std::int64_t) reader.getLength();

    // The first read covers frames -700 to 799, across the start; the last possible one begins at
    // 11300.
    for (std::int64_t at = -700; at < std::min<std::int64_t> (length, 12000); at += 1500)
        reader.read (at, frames.data(), 1500);

    reader.read (length - 1000, frames.data(), 2000);
    reader.read (length / 2, frames.data(), 4096);
    reader.read (length / 3 + 17, frames.data(), 100);
    reader.read (0, frames.data(), 10);
    reader.getBufferingPercent();
}

juce::File makeWorkFolder (const char* prefix)
{
    static juce::File folder;
    const juce::File shm ("/dev/shm");
    const auto base = shm.isDirectory() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory);
    std::string pattern = base.getChildFile (juce::String (prefix) + "-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (pattern.data()) == nullptr)
        std::abort();
    folder = juce::File (juce::String (pattern));
    // Registered after folder is constructed, so it runs before folder is destroyed.
    std::atexit ([] { folder.deleteRecursively(); });
    return folder;
}

void silenceStandardOutput()
{
    if (std::freopen ("/dev/null", "w", stdout) == nullptr)
        std::fclose (stdout);
}

} // namespace fuzzing
