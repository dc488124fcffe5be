/*
 * Collects form parts and serialises them to a string or to a file on disk. The add methods only
 * append to a list; no source file is read until a boundary is needed. The first call that needs
 * one searches the parts present for a clash and then keeps its choice, so parts have to be added
 * before contentType, toString or writeTo. Header and body agree because both take the stored
 * boundary.
 */
#include "MultipartFormWriter.h"

#include <cstdio>
#include <memory>
#include <random>

#include <unistd.h>

namespace vqxfrm
{

namespace
{
// unique_ptr calls this only for a non-null file, and every early return below closes its file
// through it.
struct FileCloser
{
    void operator() (std::FILE* file) const { std::fclose (file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
} // namespace

void MultipartFormWriter::addText (const std::string& name, const std::string& value)
{
    parts.push_back ({ name, {}, {}, value, {} });
}

void MultipartFormWriter::addData (const std::string& name, const std::string& fileName, const std::string& type,
                                   std::string bytes)
{
    parts.push_back ({ name, fileName, type, std::move (bytes), {} });
}

void MultipartFormWriter::addFile (const std::string& name, const std::string& fileName, const std::string& type,
                                   const juce::File& source)
{
    parts.push_back ({ name, fileName, type, {}, source });
}

std::string MultipartFormWriter::escapeName (const std::string& name)
{
    std::string out;
    for (const char c : name)
    {
        // A raw quote would end the quoted name and a raw line break the header line; a"b is sent
        // as a%22b.
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::string MultipartFormWriter::makeBoundary()
{
    static constexpr char hex[] = "0123456789abcdef";
    std::random_device random;
    std::string out (24, '-');
    for (int i = 0; i < 32; ++i)
        out += hex[random() & 15];
    return out;
}

bool MultipartFormWriter::occursIn (const Part& part, const std::string& candidate,
                                    const std::function<bool()>& cancelled) const
{
    for (const auto* text : { &part.name, &part.fileName, &part.contentType, &part.bytes })
        if (text->find (candidate) != std::string::npos)
            return true;
    if (part.source == juce::File())
        return false;

    // Slices overlap by the candidate's length less one, so a match across
    // two slices is found too.
    FilePtr file (std::fopen (part.source.getFullPathName().toRawUTF8(), "rb"));
    if (file == nullptr)
        return false; // an unreadable file fails the write itself
    std::string window;
    std::vector<char> slice (kSliceBytes);
    for (;;)
    {
        // Cancelling is reported as a match so that the candidate is dropped; pickBoundary then
        // asks again at the top of its loop and returns false. The callback must therefore keep
        // answering true once it has done so.
        if (cancelled && cancelled())
            return true;
        const auto got = std::fread (slice.data(), 1, slice.size(), file.get());
        if (got == 0)
            return false;
        window.append (slice.data(), got);
        if (window.find (candidate) != std::string::npos)
            return true;
        // With 56 characters in a candidate the last 55 are kept: a full first slice drops
        // 10485705 of its 10485760 bytes. The min stops a window shorter than 55 from
        // underflowing.
        window.erase (0, window.size() - std::min (window.size(), candidate.size() - 1));
    }
}

bool MultipartFormWriter::pickBoundary (const std::function<bool()>& cancelled)
{
    if (! boundary.empty())
        return true;
    for (;;)
    {
        if (cancelled && cancelled())
            return false;
        const auto candidate = makeBoundary();
        bool clear = true;
        for (const auto& part : parts)
            if (occursIn (part, candidate, cancelled))
            {
                clear = false;
                break;
            }
        if (clear)
        {
            boundary = candidate;
            return true;
        }
    }
}

const std::string& MultipartFormWriter::getBoundary()
{
    pickBoundary ({});
    return boundary;
}

std::string MultipartFormWriter::contentType()
{
    return "multipart/form-data; boundary=" + getBoundary();
}

std::string MultipartFormWriter::header (const Part& part) const
{
    std::string text = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + escapeName (part.name) + "\"";
    if (! part.contentType.empty())
        text += "; filename=\"" + escapeName (part.fileName) + "\"\r\nContent-Type: " + part.contentType;
    return text + "\r\n\r\n";
}

std::string MultipartFormWriter::toString()
{
    pickBoundary ({});
    std::string out;
    for (const auto& part : parts)
        out += header (part) + part.bytes + "\r\n";
    return out + "--" + boundary + "--\r\n";
}

bool MultipartFormWriter::writeTo (const juce::File& body, const std::function<bool()>& cancelled)
{
    // Picking comes before the old body is deleted, so a cancel during the scan leaves that file
    // untouched.
    if (! pickBoundary (cancelled))
        return false;
    if (body.exists() && ! body.deleteFile())
        return false;
    FilePtr out (std::fopen (body.getFullPathName().toRawUTF8(), "wb"));
    if (out == nullptr)
        return false;
    // An empty value passes, as writing 0 bytes returns 0, which equals the size.
    const auto put = [&out] (const char* data, std::size_t size) { return std::fwrite (data, 1, size, out.get()) == size; };
    const auto putText = [&put] (const std::string& text) { return put (text.data(), text.size()); };

    std::vector<char> slice;
    for (const auto& part : parts)
    {
        if (! putText (header (part)) || ! put (part.bytes.data(), part.bytes.size()))
            return false;
        if (part.source != juce::File())
        {
            FilePtr in (std::fopen (part.source.getFullPathName().toRawUTF8(), "rb"));
            if (in == nullptr)
                return false;
            slice.resize (kSliceBytes);
            for (;;)
            {
                if (cancelled && cancelled())
                    return false;
                const auto got = std::fread (slice.data(), 1, slice.size(), in.get());
                if (got == 0)
                {
                    // fread returns 0 both at the end and on an error; without this test a read
                    // failure would give a truncated part that looks complete.
                    if (std::ferror (in.get()))
                        return false;
                    break;
                }
                if (! put (slice.data(), got))
                    return false;
            }
        }
        // This line break belongs to the next delimiter, not to the part's content.
        if (! putText ("\r\n"))
            return false;
    }
    if (! putText ("--" + boundary + "--\r\n") || std::fflush (out.get()) != 0)
        return false;
    // fflush above hands stdio's buffer to the system first; fsync alone would not cover bytes
    // still held there.
    return ::fsync (fileno (out.get())) == 0;
}

} // namespace vqxfrm
