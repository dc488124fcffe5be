#include "HotCueStore.h"

#include "Source/analysis/Files/AnalysisFileCodes.h"
#include "Source/analysis/Files/AnalysisFileHelpers.h"
#include "Source/analysis/Files/CMusicAnalyzeFile.h"

#include <mutex>

namespace djplay
{

int HotCueStore::store (const AudioID&, const juce::String& location, int pad, int inMs, int outMs)
{
    if (pad < 0 || pad > 7 || location.isEmpty())
        return analyzer_::kAnalysisBadValue;
    juce::String datPath;
    if (! analyzer::AnalysisFileHelpers::findAnalyzeFile (location, datPath, false))
        return analyzer_::kAnalysisOk;

    analyzer_::AnalysisCueRecord cue;
    const bool inDat = pad < 3;
    cue.hotCueNumber = (std::int16_t) (pad + 1); // .DAT 1 .. 3, .EXT 4 .. 8
    const bool present = inMs >= 0;
    const bool loop = present && outMs > inMs;
    cue.cueType = loop ? 2 : 1;
    cue.timeBase = 1000;
    cue.inTime = (std::uint32_t) std::max (0, inMs);
    cue.outTime = loop ? (std::uint32_t) (outMs - 1) : 0xFFFFFFFFu;

    auto* files = analyzer_::CMusicAnalyzeFile::getInstance();
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> hold (analyzer::analysisLock());
    std::uint32_t key = 0;
    if (inDat)
    {
        if (const int opened = files->open (datPath, key, false); opened != analyzer_::kAnalysisOk)
            return opened;
        int result = analyzer_::kAnalysisOk;
        files->removeCuePoint (key, cue); // none stored is no fault
        if (present)
            result = files->setCuePoint (key, cue);
        if (result == analyzer_::kAnalysisOk)
            result = files->save (key, false);
        files->close (key);
        return result;
    }

    const auto extPath = datPath.upToLastOccurrenceOf (".", false, false) + ".EXT";
    if (! juce::File (extPath).existsAsFile() && analyzer::AnalysisFileHelpers::createExtFile (location, datPath) != 1)
        return analyzer_::kAnalysisFailed;
    if (const int loaded = files->loadExtFile (extPath, key); loaded != analyzer_::kAnalysisOk)
        return loaded;
    int result = present ? files->setExtHotCue (key, cue) : files->removeExtHotCue (key, cue.hotCueNumber);
    if (! present && result != analyzer_::kAnalysisOk)
        result = analyzer_::kAnalysisOk; // nothing was stored
    if (result == analyzer_::kAnalysisOk)
    {
        const int saved = files->saveExtFile (key);
        result = saved == analyzer_::kAnalysisNotOpen ? analyzer_::kAnalysisOk : saved; // nothing changed
    }
    files->releaseExtFile (key);
    return result;
}

} // namespace djplay
