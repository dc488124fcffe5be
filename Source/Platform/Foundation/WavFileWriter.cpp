#include "WavFileWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform
{

namespace
{
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xfffe;

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT: 00000003-0000-0010-8000-00aa00389b71.
constexpr std::uint8_t kFloatSubFormat[16] = { 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                               0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

void put16 (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back ((std::uint8_t) (v & 0xff));
    out.push_back ((std::uint8_t) ((v >> 8) & 0xff));
}

void put32 (std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16 (out, v & 0xffff);
    put16 (out, v >> 16);
}

void putTag (std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert (out.end(), tag, tag + 4);
}

juce::String describeErrno (int code)
{
    return juce::String::fromUTF8 (std::strerror (code)).toLowerCase();
}

// The path that is written: a symbolic link is followed, so that the file it
// points to is replaced and the link stays.
juce::File resolvedTarget (const juce::File& target)
{
    return target.isSymbolicLink() ? target.getLinkedTarget() : target;
}
} // namespace

WavFileWriter::~WavFileWriter()
{
    abandon();
}

juce::String WavFileWriter::checkTarget (const juce::File& targetIn, const juce::File& input)
{
    const auto target = resolvedTarget (targetIn);
    const auto path = target.getFullPathName();

    struct stat info {};
    if (::stat (path.toRawUTF8(), &info) == 0)
    {
        if (S_ISDIR (info.st_mode))
            return "is a folder";
        if (! S_ISREG (info.st_mode))
            return "exists and is not a regular file";

        struct stat inputInfo {};
        if (input != juce::File() && ::stat (input.getFullPathName().toRawUTF8(), &inputInfo) == 0
            && inputInfo.st_dev == info.st_dev && inputInfo.st_ino == info.st_ino)
            return "is the input file";
    }
    else if (errno != ENOENT)
    {
        return describeErrno (errno);
    }

    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return "its folder does not exist";
    if (::access (folder.getFullPathName().toRawUTF8(), W_OK | X_OK) != 0)
        return "its folder is not writable (" + describeErrno (errno) + ")";
    return {};
}

bool WavFileWriter::fail (const juce::String& reason)
{
    error = reason;
    return false;
}

bool WavFileWriter::open (const juce::File& targetIn, double rate, int channelCount, Encoding encodingIn, Mode modeIn)
{
    abandon();
    error = {};
    frames = 0;

    if (channelCount < 1 || channelCount > 32 || ! (rate >= 1.0 && rate <= 1.0e6))
        return fail ("unsupported format");
    if (const auto problem = checkTarget (targetIn); problem.isNotEmpty())
        return fail (problem);

    target = resolvedTarget (targetIn);
    mode = modeIn;
    encoding = encodingIn;
    channels = channelCount;
    sampleRate = (std::uint32_t) std::lround (rate);

    if (mode == Mode::replace)
    {
        // The temporary file sits beside the target, so the rename stays on
        // one file system and is atomic.
        auto pattern = target.getParentDirectory().getChildFile ("." + target.getFileName() + ".XXXXXX").getFullPathName().toStdString();
        const int descriptor = ::mkstemp (pattern.data());
        if (descriptor < 0)
            return fail (describeErrno (errno));
        temporaryPath = juce::String::fromUTF8 (pattern.c_str());

        // mkstemp creates the file private; give it the permissions the
        // target has, or those a new file would get.
        struct stat info {};
        mode_t permissions = 0;
        if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0)
            permissions = info.st_mode & 07777;
        else
        {
            const mode_t mask = ::umask (0);
            ::umask (mask);
            permissions = 0666 & ~mask;
        }
        ::fchmod (descriptor, permissions);

        file = ::fdopen (descriptor, "wb");
        if (file == nullptr)
        {
            ::close (descriptor);
            ::unlink (temporaryPath.toRawUTF8());
            temporaryPath = {};
            return fail (describeErrno (errno));
        }
    }
    else
    {
        file = std::fopen (target.getFullPathName().toRawUTF8(), "wb");
        if (file == nullptr)
            return fail (describeErrno (errno));
    }

    if (! writeHeader())
    {
        const auto reason = error;
        abandon();
        error = reason;
        return false;
    }
    return true;
}

bool WavFileWriter::writeHeader()
{
    const bool isFloat = encoding == Encoding::float32;
    const auto sampleBytes = bytesPerSample();
    const auto blockAlign = (std::uint32_t) channels * sampleBytes;
    const auto dataBytes = (std::uint32_t) (frames * blockAlign);

    std::vector<std::uint8_t> header;
    header.reserve (80);
    putTag (header, "RIFF");
    put32 (header, 0); // filled in below
    putTag (header, "WAVE");
    putTag (header, "fmt ");
    put32 (header, isFloat ? 40 : 16);
    put16 (header, isFloat ? kFormatExtensible : kFormatPcm);
    put16 (header, (std::uint32_t) channels);
    put32 (header, sampleRate);
    put32 (header, sampleRate * blockAlign);
    put16 (header, blockAlign);
    put16 (header, sampleBytes * 8);
    if (isFloat)
    {
        put16 (header, 22);                  // extension size
        put16 (header, sampleBytes * 8);     // valid bits
        put32 (header, channels == 1 ? 0x4u : channels == 2 ? 0x3u : 0u); // speaker positions
        header.insert (header.end(), std::begin (kFloatSubFormat), std::end (kFloatSubFormat));
        putTag (header, "fact");
        put32 (header, 4);
        put32 (header, (std::uint32_t) frames);
    }
    putTag (header, "data");
    put32 (header, dataBytes);

    const auto riffSize = (std::uint32_t) (header.size() - 8 + dataBytes);
    for (int i = 0; i < 4; ++i)
        header[(std::size_t) (4 + i)] = (std::uint8_t) ((riffSize >> (8 * i)) & 0xff);

    dataOffset = (std::int64_t) header.size();
    const auto end = dataOffset + (std::int64_t) dataBytes;
    if (std::fseek (file, 0, SEEK_SET) != 0 || ! writeBytes (header.data(), header.size()))
        return false;
    if (std::fseek (file, (long) end, SEEK_SET) != 0)
        return fail (describeErrno (errno));
    return true;
}

bool WavFileWriter::writeBytes (const void* data, std::size_t size)
{
    if (size > 0 && std::fwrite (data, 1, size, file) != size)
        return fail (describeErrno (errno));
    return true;
}

bool WavFileWriter::writeInterleaved (const float* interleaved, int count)
{
    if (file == nullptr || encoding != Encoding::float32 || count < 0)
        return fail ("not open for float data");
    const auto samples = (std::size_t) count * (std::size_t) channels;
    if ((frames + count) * channels * 4 > kMaxDataBytes)
        return fail ("the output exceeds the 4 GiB a WAV file holds");

    scratch.resize (samples * 4);
    for (std::size_t i = 0; i < samples; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, interleaved + i, 4);
        for (int b = 0; b < 4; ++b)
            scratch[4 * i + (std::size_t) b] = (std::uint8_t) ((bits >> (8 * b)) & 0xff);
    }
    if (! writeBytes (scratch.data(), scratch.size()))
        return keepFramesOnDisk();
    frames += count;
    return true;
}

bool WavFileWriter::writeInterleaved (const std::int16_t* interleaved, int count)
{
    if (file == nullptr || encoding != Encoding::pcm16 || count < 0)
        return fail ("not open for 16-bit data");
    const auto samples = (std::size_t) count * (std::size_t) channels;
    if ((frames + count) * channels * 2 > kMaxDataBytes)
        return fail ("the output exceeds the 4 GiB a WAV file holds");

    scratch.resize (samples * 2);
    for (std::size_t i = 0; i < samples; ++i)
    {
        const auto v = (std::uint16_t) interleaved[i];
        scratch[2 * i] = (std::uint8_t) (v & 0xff);
        scratch[2 * i + 1] = (std::uint8_t) (v >> 8);
    }
    if (! writeBytes (scratch.data(), scratch.size()))
        return keepFramesOnDisk();
    frames += count;
    return true;
}

bool WavFileWriter::keepFramesOnDisk()
{
    // The C library took earlier frames into its buffer and answered that
    // they were written; a write that fails (a full disk) can lose them with
    // it. The header must not claim frames the file does not hold: count the
    // whole frames the file holds once the library's buffer is out, and
    // write on from the end of the last whole one, so that a later write
    // stays in step. What the failed write left past them (part of its
    // frames, which are not counted) is cut off: the file ends where its
    // data says.
    std::fflush (file);
    const auto frameBytes = (std::int64_t) channels * bytesPerSample();
    struct stat info {};
    if (::fstat (::fileno (file), &info) == 0)
        frames = std::clamp (((std::int64_t) info.st_size - dataOffset) / frameBytes, (std::int64_t) 0, frames);
    const auto end = dataOffset + frames * frameBytes;
    if (info.st_size > end)
    {
        // Where even this fails, readers still stop at the data's end.
        [[maybe_unused]] const int cut = ::ftruncate (::fileno (file), (off_t) end);
    }
    std::fseek (file, (long) end, SEEK_SET);
    return false;
}

bool WavFileWriter::refreshHeader()
{
    if (file == nullptr)
        return fail ("not open");
    // Writing the header flushes the frames the C library holds: where that
    // fails, count only what reached the file.
    if (! writeHeader())
        return keepFramesOnDisk();
    if (std::fflush (file) != 0)
    {
        fail (describeErrno (errno));
        return keepFramesOnDisk();
    }
    return true;
}

bool WavFileWriter::commit()
{
    if (file == nullptr)
        return fail (error.isNotEmpty() ? error : juce::String ("not open"));

    bool ok = writeHeader() && std::fflush (file) == 0;
    if (ok && ::fsync (::fileno (file)) != 0)
        ok = fail (describeErrno (errno));
    if (std::fclose (file) != 0 && ok)
        ok = fail (describeErrno (errno));
    file = nullptr;

    if (mode == Mode::replace)
    {
        if (ok && ::rename (temporaryPath.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            ok = fail (describeErrno (errno));
        if (! ok)
            ::unlink (temporaryPath.toRawUTF8());
        temporaryPath = {};
    }
    return ok;
}

void WavFileWriter::abandon()
{
    if (file == nullptr)
        return;
    if (mode == Mode::inPlace)
    {
        writeHeader();
        std::fflush (file);
    }
    closeFile();
}

void WavFileWriter::closeFile()
{
    std::fclose (file);
    file = nullptr;
    if (temporaryPath.isNotEmpty())
        ::unlink (temporaryPath.toRawUTF8());
    temporaryPath = {};
}

} // namespace platform
