#pragma once

// Results of the analysis-file operations: 0 is success.
namespace analyzer_
{
constexpr int kAnalysisOk = 0;
constexpr int kAnalysisFailed = -1;        // no slot when creating or opening, a cue list of the wrong type, a file that could not be made
constexpr int kAnalysisBadValue = -2;      // wrong tag, a length or field out of range, a hot-cue number outside 1 to 3, no cue to remove
constexpr int kAnalysisNotOpen = -4;       // unknown key, no free slot, a memory-cue link out of range, nothing to save
constexpr int kAnalysisNoMatch = -6;       // no extended cue entry matches the cue
constexpr int kAnalysisNoMemory = -7;
constexpr int kAnalysisShortIo = -8;       // short read or write, failed seek, no stream
constexpr int kAnalysisHotCuesFull = -11;  // three hot cues are stored already
constexpr int kAnalysisAlreadyOpen = -128;
} // namespace analyzer_
