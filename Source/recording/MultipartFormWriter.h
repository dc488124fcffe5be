#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace vqxfrm
{

// A multipart/form-data body (RFC 7578) of text fields, in-memory file
// parts and file parts read from disk, written in the order they were added.
// Field and file names are escaped as the RFC asks (a double quote as %22, a
// carriage return as %0D, a line feed as %0A), and the boundary is a random
// one that occurs in no value, no name and no file part's bytes (file parts
// are scanned before the body is written).
//
// File parts are copied in slices of kSliceBytes, so no file is ever held
// in memory whole.
//
// Threads: one object per thread; writeTo blocks for the copy.
class MultipartFormWriter
{
public:
    static constexpr std::size_t kSliceBytes = 10485760; // 10 MiB

    void addText (const std::string& name, const std::string& value);
    void addData (const std::string& name, const std::string& fileName, const std::string& contentType, std::string bytes);
    void addFile (const std::string& name, const std::string& fileName, const std::string& contentType, const juce::File& source);

    // Picks the boundary (when none is picked yet) and writes the body to
    // `body` (created or replaced, synchronised to disk); false when a file
    // cannot be read or the body cannot be written. `cancelled`, when given,
    // is asked before each slice; a cancelled write returns false.
    bool writeTo (const juce::File& body, const std::function<bool()>& cancelled = {});
    // The body in memory, for small bodies without file parts.
    std::string toString();

    // "multipart/form-data; boundary=" + the boundary (picks it when needed).
    std::string contentType();
    const std::string& getBoundary();

    static std::string escapeName (const std::string& name);
    // 24 hyphens and 32 random hexadecimal digits.
    static std::string makeBoundary();

private:
    struct Part
    {
        std::string name, fileName, contentType, bytes;
        juce::File source; // read at write time when set
    };

    bool pickBoundary (const std::function<bool()>& cancelled);
    bool occursIn (const Part& part, const std::string& candidate, const std::function<bool()>& cancelled) const;
    std::string header (const Part& part) const;

    std::vector<Part> parts;
    std::string boundary;
};

} // namespace vqxfrm
