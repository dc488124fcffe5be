/*
 * Turns the measured features into the phrase list of one track. A low band without signal gets a
 * one-element placeholder result. Otherwise the steps run in a fixed order on one shared work
 * object: bar and beat features, mood, phrase starts, then phrase codes, which are finally
 * translated into parallel result arrays with one entry per phrase. The result is filled only in
 * that last step, and a failed step or an exception leaves it cleared.
 */
#include "SongStructureStageD.h"

#include "StageDWork.h"

#include "SongStructureResult.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace
{
using namespace staged;

void clearResult (SongStructureResult& r)
{
    r = SongStructureResult {};
}

// The result of a track without usable features: no phrase, one element in
// each array and a first start of -1.
void emptyResult (SongStructureResult& r)
{
    clearResult (r);
    for (auto* a : { &r.phraseStartBeat, &r.phraseKind, &r.unitOneFlag, &r.subMarkFlag, &r.subMarkTwo, &r.subMarkBeatA,
                     &r.subMarkBeatB, &r.subMarkBeatC, &r.endMarkFlag, &r.extendedCodeFlag, &r.extraBeat })
        a->assign (1, 0);
    r.phraseStartBeat[0] = -1;
}

// A beat stored in the result: 0 (none) or at least 1.
std::int32_t storedBeat (std::int32_t beat) noexcept { return beat >= 1 ? beat : 0; }

void decodeMoodOne (const Work& w, SongStructureResult& r, std::size_t i)
{
    std::int32_t c = w.codes[i];
    // Marked intro codes carry the base code and the sub-mark of a 32 (+20000)
    // or a 33 (+30000).
    std::int32_t subMark = 0;
    // The larger mark is tested first, since a code of 30000 or more would also pass the 20000
    // test.
    if (c >= 30000)
    {
        subMark = 3;
        c -= 30000;
    }
    else if (c >= 20000)
    {
        subMark = 2;
        c -= 20000;
    }
    // The leading digit selects the kind, and the last digit the flags. Code 321 gives d = 3 and u
    // = 1, so kind 2 with the end mark and the extended flag; 20011 is stripped to 11, which gives
    // kind 1 with the unit flag and sub-mark 2.
    const std::int32_t d = c <= 99 ? c / 10 : c / 100;
    const std::int32_t u = c % 10;
    // Other leading digits keep the zeros that `assembleResult` filled in.
    if (d < 1 || d > 6)
        return;
    static constexpr std::int32_t kKind[7] = { 0, 1, 4, 2, 5, 3, 6 };
    r.phraseKind[i] = kKind[d];
    if ((d == 1 || d == 4 || d == 6) && u == 1)
        r.unitOneFlag[i] = 1;
    if (d <= 4 && c >= 101)
        r.extendedCodeFlag[i] = 1;
    if (d == 3 && u == 1)
        r.endMarkFlag[i] = 1;
    if (d == 3 && (u == 2 || u == 3))
        subMark = u;
    if (subMark == 2)
    {
        r.subMarkFlag[i] = 1;
        r.subMarkTwo[i] = 1;
        r.subMarkBeatA[i] = storedBeat (w.subB[i]);
        r.subMarkBeatB[i] = storedBeat (w.subC[i]);
        r.subMarkBeatC[i] = storedBeat (w.subD[i]);
    }
    else if (subMark == 3)
    {
        r.subMarkFlag[i] = 1;
        r.subMarkBeatA[i] = storedBeat (w.subA[i]);
    }
}

} // namespace

// The number of starts sets the length of each result array. `codes` and `extraBeat` are read with
// the same index, so they must have an entry for each start.
void staged::assembleResult (const Work& w, SongStructureResult& r)
{
    clearResult (r);
    const std::size_t n = w.starts.size();
    for (auto* a : { &r.phraseStartBeat, &r.phraseKind, &r.unitOneFlag, &r.subMarkFlag, &r.subMarkTwo, &r.subMarkBeatA,
                     &r.subMarkBeatB, &r.subMarkBeatC, &r.endMarkFlag, &r.extendedCodeFlag, &r.extraBeat })
        a->assign (n, 0);
    r.phraseCount = (std::int32_t) n;
    r.firstBeatMs = w.context.downbeatMs;
    r.mood = (std::uint32_t) w.mood;
    r.startBeat = w.startBeat;
    r.songEndBeat = w.songEnd;
    r.intonation = (std::uint32_t) w.intonation;
    r.majorScale = w.context.keyIndex < 12 ? 1 : 0;
    std::map<std::int32_t, std::int32_t> groupKinds;
    static constexpr std::int32_t kGroupCycle[6] = { 7, 2, 3, 4, 5, 6 };
    for (std::size_t i = 0; i < n; ++i)
    {
        r.phraseStartBeat[i] = w.starts[i];
        r.extraBeat[i] = storedBeat (w.extraBeat[i]);
        if (w.mood == 1)
        {
            decodeMoodOne (w, r, i);
            continue;
        }
        const std::int32_t c = w.codes[i];
        if (c == 10)
            r.phraseKind[i] = 1;
        else if (c == 40)
            r.phraseKind[i] = 9;
        else if (c == 50)
            r.phraseKind[i] = 8;
        else if (c == 60)
            r.phraseKind[i] = 10;
        else if (c >= 61)
        {
            // Codes from 61 up get their kinds in order of first appearance, and a repeated code
            // gets the same kind again. New codes take 2, 3, 4, 5, 6, 7 and then 2 again, because
            // the map size is read before the insertion.
            auto found = groupKinds.find (c);
            if (found == groupKinds.end())
                found = groupKinds.emplace (c, kGroupCycle[(groupKinds.size() + 1) % 6]).first;
            r.phraseKind[i] = found->second;
        }
    }
}

namespace
{
bool run (SongStructureContext& c, SongStructureResult& r)
{
    Work w (c);
    w.startBeat = std::clamp (c.outDownbeatBeat, 1, 4);
    w.beatCount = c.outBeatCount;
    // Beats heard before the first downbeat are a pickup to the first
    // phrase, which begins on that downbeat: the first bar's start is then
    // the first phrase beat, so the clean-up of the phrase starts keeps it.
    w.firstPhraseBeat = std::max (c.firstAudibleBeat, w.startBeat);
    w.bpm = c.bpm;
    // The patterns begin at the first downbeat with 16 steps per bar. Four zero steps for each
    // earlier beat line them up with the beat count: a start beat of 3 adds 8 zeros.
    const std::size_t lead = 4 * (std::size_t) (w.startBeat - 1);
    for (auto [from, to] : { std::pair { &w.in.patternA, &w.stepsA }, std::pair { &w.in.patternB, &w.stepsB } })
    {
        to->assign (lead, 0);
        const auto steps = valuesOf (*from);
        to->insert (to->end(), steps.begin(), steps.end());
    }
    if (! barAndBeatFeatures (w) || ! decideMood (w) || ! phraseStarts (w))
        return false;
    const bool moodOneRoute = w.mood == 1 && w.routeFlag == 1;
    if (! (moodOneRoute ? codesForMoodOne (w) : codesForMoodsTwoAndThree (w)))
        return false;
    assembleResult (w, r);
    return true;
}
} // namespace

bool songStructureStageD (SongStructureContext& context) noexcept
{
    if (context.songStructInfo == nullptr)
        return false;
    auto& result = *context.songStructInfo;
    // Covers both 0, no signal found, and -1, a missing band signal.
    if (context.outLowBandHasSignal != 1)
    {
        emptyResult (result);
        return true;
    }
    try
    {
        if (run (context, result))
            return true;
    }
    catch (const std::exception&)
    {
    }
    // An exception can arrive when some arrays are already filled, so the result is emptied before
    // the failure is reported.
    clearResult (result);
    return false;
}
