/*
 * Gives the sections between boundaries codes from 10 to 60, by comparing their levels with those
 * of their neighbours and with the loudest section. labelSections wraps label and turns a failed
 * allocation into false. label first derives normalised levels and section-to-section ratios, then
 * marks sections with 40, then runs a chain of passes that correct and fill in the rest. The
 * passes read codes left by earlier ones, with 0 meaning undecided, so their order is part of the
 * result.
 */
#include "SectionLabels.h"

#include "PhraseHelpers.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

using namespace phrase;

namespace
{
// Scales by the largest value and lifts exact zeros, so that results can serve as divisors: 2, 4,
// 0 becomes 0.5, 1, 0.003.
std::vector<double> normalised (const double* v, std::int32_t m)
{
    std::vector<double> out ((std::size_t) m, 0.0);
    const double top = m > 0 ? *std::max_element (v, v + m) : 0.0;
    const double scale = top != 0.0 ? 1.0 / top : kZeroScale;
    for (std::int32_t t = 0; t < m; ++t)
        out[(std::size_t) t] = guarded (v[t] * scale);
    return out;
}

bool label (const AnalysisIntArray& bounds, AnalysisDoubleArray& levelP, const AnalysisDoubleArray& levelQ,
            const AnalysisDoubleArray& beatR, const AnalysisDoubleArray& beatS, AnalysisIntArray& codes,
            std::int32_t& fewSwings)
{
    if (bounds.data == nullptr || levelP.data == nullptr || levelQ.data == nullptr)
        return false;
    std::vector<double> R (beatR.data, beatR.data + (beatR.data != nullptr ? std::max (beatR.count, 0) : 0));
    const std::int32_t n = bounds.count;
    if (AnalysisIntArray::setSize (codes, std::max (n, 1), true) == nullptr)
        return false;
    codes.count = n;
    fewSwings = 1;
    std::int32_t* code = codes.data;
    if (n < 3)
    {
        if (n >= 1)
            code[0] = 10;
        if (n == 2)
            code[1] = 60;
        return true;
    }
    const std::int32_t m = std::min (levelP.count, n);
    if (m < 3 || levelQ.count < m)
        return false;
    double* P = levelP.data;
    // Must precede the loop that lifts zeros in levelP itself; otherwise a 0 beside a maximum of 4
    // would end up as 0.00075 instead of 0.003.
    const auto Pn = normalised (P, m);
    const auto Qn = normalised (levelQ.data, m);
    std::vector<double> D ((std::size_t) m, 0.0);
    for (std::int32_t t = 1; t < m; ++t)
    {
        P[t] = guarded (P[t]);
        P[t - 1] = guarded (P[t - 1]);
        D[(std::size_t) t] = P[t] / P[t - 1];
    }
    double avgP = 0.0;
    std::int32_t avgCount = 0;
    for (std::int32_t t = 1; t <= m - 2; ++t)
        if (Qn[(std::size_t) t] > 0.68)
        {
            avgP += Pn[(std::size_t) t];
            ++avgCount;
        }
    avgP = avgCount > 0 ? avgP / avgCount : kZeroGuard;
    const std::int32_t* b = bounds.data;
    std::vector<double> A ((std::size_t) m, 0.0), B ((std::size_t) m, 0.0);
    for (std::int32_t t = 1; t <= m - 2; ++t)
    {
        // Boundaries 33 and 65 enclose beats 33 to 64, which are elements 32 to 63. A section that
        // beatS does not cover keeps A = 0.
        const std::int32_t first = b[t] - 1, last = b[t + 1] - 2;
        if (first < 0 || last < first || beatS.data == nullptr || last >= beatS.count)
            continue;
        double sum = 0.0;
        for (std::int32_t e = first; e <= last; ++e)
            sum += beatS.data[e];
        A[(std::size_t) t] = sum / (last - first + 1);
    }
    if (m > 3)
        for (std::int32_t t = 2; t <= m - 2; ++t)
        {
            A[(std::size_t) t - 1] = guarded (A[(std::size_t) t - 1]);
            B[(std::size_t) t] = A[(std::size_t) t] / A[(std::size_t) t - 1];
        }
    auto pn = [&Pn] (std::int32_t t) { return Pn[(std::size_t) t]; };
    auto qn = [&Qn] (std::int32_t t) { return Qn[(std::size_t) t]; };
    auto d = [&D] (std::int32_t t) { return D[(std::size_t) t]; };
    auto length = [b, n] (std::int32_t t) { return t + 1 < n ? b[t + 1] - b[t] : 0; };

    if (n >= 4 && m >= 4)
    {
        double meanP = 0.0;
        for (std::int32_t t = 0; t < m; ++t)
            meanP += pn (t);
        meanP /= m;
        std::vector<double> turns { pn (1) };
        bool rising = pn (1) < pn (2);
        for (std::int32_t t = 2; t <= n - 2 && t + 1 < m; ++t)
        {
            const double v = pn (t);
            // Short sections that are also quiet are passed over, so they add no turning point.
            if (b[t + 1] - b[t] <= 15 && v <= 0.65 * meanP)
                continue;
            if (rising && v > pn (t + 1))
            {
                turns.push_back (v);
                rising = false;
            }
            else if (! rising && v < pn (t + 1))
            {
                turns.push_back (v);
                rising = true;
            }
        }
        if (turns.size() >= 4)
        {
            // Turning points 0.2, 0.9, 0.4, 1.0 differ by 0.7, 0.5 and 0.6, three big swings,
            // which clears fewSwings.
            std::int32_t big = 0;
            for (std::size_t k = 1; k < turns.size(); ++k)
                big += std::abs (turns[k] - turns[k - 1]) >= 0.3 ? 1 : 0;
            if (big >= 3)
                fewSwings = 0;
        }
    }

    code[0] = 10;
    code[m - 1] = 60;
    // Goes left to right because the test depends on the code just given: after a 40, the level
    // may even slip a little, while a new 40 needs a clear rise in levelP or a smaller change
    // backed by a jump g in levelQ.
    for (std::int32_t t = 1; t <= m - 2; ++t)
    {
        const std::int32_t prev = t == 1 ? 10 : code[t - 1];
        if (prev == 40)
        {
            if ((d (t - 1) < 0.98 && d (t) > 0.98 && qn (t) > 0.7) || (d (t - 1) >= 0.98 && d (t) > 0.89 && qn (t) > 0.7))
                code[t] = 40;
        }
        else
        {
            const double x = pn (t), g = qn (t) / qn (t - 1);
            if (x > 0.58 && qn (t) > 0.68 && (x / avgP >= 0.9 || g > 2.0)
                && (d (t) > 1.2 || (d (t) > 1.0 && g > 1.45) || (d (t) > 0.85 && g > 4.0)))
                code[t] = 40;
        }
        if (code[t] == 40 && length (t) == 32)
        {
            // Ratios of 1.2, 1.0, 1.2, 1.2 reach three rises, since only a step below 0.95
            // restarts the count. The resulting 30 also puts the next section under the test for a
            // new 40.
            std::int32_t rise = 0;
            for (std::int32_t e = b[t]; e <= b[t] + 30; ++e)
            {
                if (e + 1 >= (std::int32_t) R.size())
                    break;
                R[(std::size_t) e] = guarded (R[(std::size_t) e]);
                const double ratio = R[(std::size_t) e + 1] / R[(std::size_t) e];
                if (ratio > 1.1)
                    ++rise;
                else if (ratio < 0.95)
                    rise = 0;
                if (rise == 3)
                {
                    code[t] = 30;
                    break;
                }
            }
        }
    }
    for (std::int32_t t = 1; t <= m - 2; ++t)
        if (code[t] == 40 && length (t) < 32 && code[t - 1] != 40 && code[t + 1] != 40)
            code[t] = 0;

    // Only runs beginning in the first 60 percent are trimmed. If the third of three 40s has a
    // beatS mean over 1.24 times the second's, and the second shows no such jump, the first two
    // are cleared and the run starts at the jump.
    const std::int32_t limit = (std::int32_t) (0.6 * b[n - 1] + 0.5);
    for (std::int32_t t = 1; t <= m - 2 && b[t] <= limit; ++t)
    {
        if (code[t] != 40 || t >= n - 2)
            continue;
        std::int32_t run = 0;
        while (t + run <= n - 2 && code[t + run] == 40)
            ++run;
        if (run <= 1)
            continue;
        for (std::int32_t u = 1; u <= run - 1; ++u)
        {
            if (! (B[(std::size_t) std::min (t + u, m - 1)] > 1.24))
                continue;
            if (u == 1)
            {
                code[t] = 0;
                break;
            }
            for (std::int32_t k = t; k <= t + u - 1; ++k)
                code[k] = 0;
        }
    }
    // Comes before the pass for 50, so a single gap between two 40s becomes 30.
    for (std::int32_t t = 1; t <= m - 2; ++t)
        if (code[t] == 0 && code[t + 1] == 40)
            code[t] = 30;
    for (std::int32_t t = 1; t <= m - 2; ++t)
        if (code[t] == 0 && code[t - 1] == 40)
            code[t] = 50;
    // Each 10 set here is seen by the next step, so the code can spread over several quiet
    // sections from the start.
    for (std::int32_t t = 1; t <= m - 2; ++t)
        if (code[t] == 0 && code[t - 1] == 10 && pn (t) < 0.5 && d (t) < 1.1)
            code[t] = 10;
    for (std::int32_t t = 1; t <= m - 2; ++t)
        if (code[t] == 0
            && ((d (t) > 1.0 && code[t + 1] != 60) || (length (t) < 32 && code[t - 1] == 30 && code[t + 1] == 30)))
            code[t] = 30;
    for (std::int32_t t = 1; t <= m - 2; ++t)
        if (code[t] == 0 && (code[t + 1] == 60 || d (t) < 1.0))
            code[t] = 50;

    // Counted once; the promotions below do not raise it.
    std::int32_t c40 = 0;
    for (std::int32_t t = 1; t <= m - 2; ++t)
        c40 += code[t] == 40 ? 1 : 0;
    for (std::int32_t t = 1; t <= m - 2; ++t)
    {
        const std::int32_t next = code[t + 1], before = code[t - 1];
        const bool loud = qn (t) > 0.75 && pn (t) > 0.7;
        if ((code[t] == 50 && before == 30 && loud) || (code[t] == 0 && loud))
        {
            if (c40 < 4)
                code[t] = 40;
            else
                code[t] = next == 60 || next == 50 ? 50 : 30;
        }
        else if (code[t] == 0)
            code[t] = before == 10 ? 30 : next == 60 || next == 50 ? 50 : before;
    }
    return true;
}
} // namespace

bool labelSections (const AnalysisIntArray& bounds, AnalysisDoubleArray& levelP, const AnalysisDoubleArray& levelQ,
                    const AnalysisDoubleArray& beatR, const AnalysisDoubleArray& beatS, AnalysisIntArray& codes,
                    std::int32_t& fewSwings) noexcept
{
    // After a failure codes may already be resized and zeros in levelP replaced.
    try
    {
        return label (bounds, levelP, levelQ, beatR, beatS, codes, fewSwings);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
