/*
 * Extracts per-track titles, performers and start times from cue sheet text. readFile checks and
 * decodes the bytes, then hands them to parse, which walks the lines and fills the entry opened by
 * the latest TRACK line. startSeconds separately converts a stored start time to a number.
 */
#include "CueSheetTrackList.h"

namespace vqxfrm
{

namespace
{
// The quoted value of a line "<keyword> "…"" (text after the keyword's
// opening quote up to the last quote of the line).
bool quotedValue (const juce::String& line, const char* keyword, juce::String& value)
{
    const juce::String mark = juce::String (keyword) + " \"";
    if (! line.startsWith (mark))
        return false;
    const auto rest = line.substring (mark.length());
    // Searching from the end keeps quotes inside the value: TITLE "Live "A" set" gives Live "A"
    // set. Without a closing quote the rest of the line is taken.
    const auto close = rest.lastIndexOfChar ('"');
    value = close >= 0 ? rest.substring (0, close) : rest;
    return true;
}
} // namespace

std::vector<TrackListEntry> CueSheetTrackList::parse (const juce::String& text)
{
    std::vector<TrackListEntry> entries;
    bool inTrack = false;
    for (auto line : juce::StringArray::fromLines (text))
    {
        line = line.trim();
        if (line.startsWith ("TRACK "))
        {
            entries.emplace_back();
            inTrack = true;
            continue;
        }
        if (! inTrack)
            continue;
        // Safe to take because inTrack is set only after an entry was added. A repeated line
        // overwrites the earlier value.
        auto& entry = entries.back();
        juce::String value;
        if (quotedValue (line, "TITLE", value))
            entry.title = value;
        else if (quotedValue (line, "PERFORMER", value))
            entry.performer = value;
        else if (line.startsWith ("INDEX 01 "))
            entry.index = line.substring (9).trim();
    }
    return entries;
}

std::vector<TrackListEntry> CueSheetTrackList::readFile (const juce::File& cueSheet)
{
    juce::MemoryBlock bytes;
    if (! cueSheet.existsAsFile() || ! cueSheet.loadFileAsData (bytes))
        return {};
    const auto* data = static_cast<const char*> (bytes.getData());
    if (! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
        return {};
    return parse (juce::String::fromUTF8 (data, (int) bytes.getSize()));
}

unsigned int CueSheetTrackList::startSeconds (const juce::String& index)
{
    unsigned int seconds = 0;
    // Each piece shifts the total by a factor of 60: 1:02:05 goes 1, 62, 3725. Negative or
    // non-numeric pieces count as 0.
    for (const auto& piece : juce::StringArray::fromTokens (index, ":", ""))
        seconds = seconds * 60 + (unsigned int) juce::jmax (0, piece.trim().getIntValue());
    return seconds;
}

} // namespace vqxfrm
