/*
 * Estimates the bar in which the first phrase of a track starts, and returns it as a beat. Four
 * estimates are made independently: one from jumps in the beat level, one from the density of a
 * beat profile, and two from bar-to-bar ratios of two series. They are 1-based bars counted from
 * beat f, with 0 or 1 standing for no later start. A weighted vote then picks one, and it needs
 * the ratios of series B, so that series has to be evaluated before the vote. Both bar series are
 * also scaled in place for the caller.
 */
#include "FirstPhraseEstimate.h"

#include "PhraseHelpers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <numeric>

using namespace phrase;

namespace firstphrase
{
namespace
{
// The longest look-ahead sets this length: the first scan goes up to beat 97 and reads index a +
// 14 = 111.
constexpr std::int32_t kProfileBeats = 112;
constexpr std::int32_t kSeriesBars = 28;

// Both ends are included, and last < first gives 0. Indices are not checked, so callers have to
// stay inside the vector.
double sumOf (const std::vector<double>& v, std::int32_t first, std::int32_t last) noexcept
{
    double s = 0.0;
    for (std::int32_t k = first; k <= last; ++k)
        s += v[(std::size_t) k];
    return s;
}

std::int32_t activeIn (const std::vector<double>& v, std::int32_t first, std::int32_t last) noexcept
{
    std::int32_t n = 0;
    for (std::int32_t k = first; k <= last; ++k)
        n += v[(std::size_t) k] > 0.0 ? 1 : 0;
    return n;
}

// The bar of a 1-based beat counted from the first downbeat, halves away
// from zero.
std::int32_t barOfPosition (std::int32_t x) noexcept { return (std::int32_t) std::round (1.0 + (x - 1) / 4.0); }

// The spread is the mean absolute deviation, not a standard deviation. An empty range gives 0 for
// both.
void meanAndSpread (const std::vector<double>& v, std::int32_t first, std::int32_t last, double& mean,
                    double& spread) noexcept
{
    const auto n = (double) (last - first + 1);
    mean = n > 0 ? sumOf (v, first, last) / n : 0.0;
    spread = 0.0;
    for (std::int32_t k = first; k <= last; ++k)
        spread += std::abs (v[(std::size_t) k] - mean);
    spread = n > 0 ? spread / n : 0.0;
}
} // namespace

// Looks for a bar at least twice as loud as the one before it, then keeps the jumps after which
// the level holds. It returns a 1-based bar counted from beat f, or 0. With fewer than eight beats
// from f on, no bar level is computed.
std::int32_t energyJumpEstimate (const std::vector<double>& beatLevel, std::int32_t f)
{
    const auto N = (std::int32_t) beatLevel.size();
    const std::int32_t M = N - f + 1;
    const std::int32_t nb = std::max (M / 4, 0);
    // Room past the last bar so that the fixed windows below read zeros.
    std::vector<double> E ((std::size_t) std::max (nb, 40), 0.0);
    if (M >= 8)
    {
        for (std::int32_t i = 0; i <= nb - 2; ++i)
        {
            const std::int32_t p = f - 1 + 4 * i;
            if (p >= 0 && p + 3 < N)
                E[(std::size_t) i] = (beatLevel[(std::size_t) p] + beatLevel[(std::size_t) p + 1]
                                      + beatLevel[(std::size_t) p + 2] + beatLevel[(std::size_t) p + 3])
                                     / 4.0;
        }
        const double top = *std::max_element (E.begin(), E.begin() + std::max (nb, 1));
        // Silence would scale to NaN: it scales like any zero maximum.
        const double scale = top > 0.0 ? 1.0 / top : kZeroScale;
        for (std::int32_t i = 0; i <= nb - 2; ++i)
            E[(std::size_t) i] *= scale;
    }
    std::vector<double> R (25, 0.0);
    for (std::int32_t i = 0; i <= 23; ++i)
    {
        // Each divisor goes through guarded before use. R[i] compares bar i + 1 with bar i,
        // counted from 1, hence the i + 1 stored below.
        E[(std::size_t) i] = guarded (E[(std::size_t) i]);
        R[(std::size_t) i + 1] = E[(std::size_t) i + 1] / E[(std::size_t) i];
    }
    std::vector<std::int32_t> found;
    for (std::int32_t i = 1; i <= 24; ++i)
        if (R[(std::size_t) i] >= 2.0 && E[(std::size_t) i] > 0.095)
            found.push_back (i + 1);
    const auto n = (std::int32_t) found.size();
    if (n == 0)
        return 0;

    struct Stats
    {
        double r2, r3, d3, d7, dp, j;
    };
    std::vector<Stats> stats;
    double slot3[3] = {}, slot7[7] = {};
    auto e = [&E] (std::int32_t i) { return E[(std::size_t) i]; };
    for (const std::int32_t c : found)
    {
        // c is 1-based, so e (j) is the jump bar itself and e (c) the bar after it.
        const std::int32_t j = c - 1;
        Stats s {};
        double h2 = c + 1 < nb ? (e (c) + e (c + 1)) / 2.0 : 0.0;
        h2 = guarded (h2);
        // The ratio is turned over when below 1, so r2 measures how far the next two bars depart
        // from the jump bar in either direction; r3 does the same for three bars.
        s.r2 = h2 / e (j);
        if (s.r2 < 1.0)
            s.r2 = e (j) / h2;
        const double m3 = c + 2 < nb ? (e (c) + e (c + 1) + e (c + 2)) / 3.0 : 0.0;
        s.r3 = m3 / e (j);
        if (s.r3 < 1.0)
            s.r3 = e (j) / guarded (m3);
        for (std::int32_t k = 0; k < 3; ++k)
            if (c + k + 1 < nb)
                slot3[k] = std::abs (e (c + k) - m3);
        s.d3 = (slot3[0] + slot3[1] + slot3[2]) / 3.0;
        double m7 = 0.0;
        if (c + 7 <= nb)
            m7 = sumOf (E, c, c + 6) / 7.0;
        else if (c < nb)
            m7 = (M >= 4 ? sumOf (E, c, nb - 1) : 0.0) / (nb - c);
        for (std::int32_t k = 0; k < 7; ++k)
            if (c + k + 1 < nb)
                slot7[k] = std::abs (e (c + k) - m7);
        s.d7 = std::accumulate (slot7, slot7 + 7, 0.0) / 7.0;
        // Up to four bars before the jump are used. c is at least 2, so w is at least 1 and the
        // divisions by w are sound: c = 3 gives w = 2 and bars 0 and 1.
        const std::int32_t w = c >= 5 ? 4 : c - 1;
        double before = guarded (sumOf (E, j - w, j - 1) / w);
        double spread = 0.0;
        for (std::int32_t i = j - w; i < j; ++i)
            spread += std::abs (e (i) - before);
        s.dp = spread / w;
        s.j = e (j) / before;
        stats.push_back (s);
    }

    std::vector<std::int32_t> kept;
    for (std::int32_t k = 0; k < n; ++k)
        if (! (stats[(std::size_t) k].r2 > 1.2) && ! (stats[(std::size_t) k].r3 > 1.3))
            kept.push_back (found[(std::size_t) k]);
    // Later passes run only while some jump is still left out. They allow more movement after the
    // jump, but passes 3 and 4 also ask for steady bars before it and a rise to at least three
    // times their mean.
    for (int pass = 2; pass <= 4; ++pass)
    {
        if ((std::int32_t) kept.size() >= n)
            break;
        for (std::int32_t k = 0; k < n; ++k)
        {
            const auto& s = stats[(std::size_t) k];
            bool ok = false;
            if (pass == 2)
                ok = ! (s.d3 > 0.1) && ! (s.d7 > 0.13);
            else if (pass == 3)
                ok = ! (s.d3 > 0.14) && ! (s.d7 > 0.16) && ! (s.dp > 0.04) && s.j >= 3.0;
            else
                ok = ! (s.d3 > 0.18) && ! (s.d7 > 0.3) && ! (s.dp > 0.01) && s.j >= 3.0;
            if (ok && (kept.empty() || kept.back() != found[(std::size_t) k]))
                kept.push_back (found[(std::size_t) k]);
        }
    }
    if (kept.empty())
        return 0;
    std::stable_sort (kept.begin(), kept.end());
    // Two jumps in adjacent bars are taken as one rise that ends in the second, so bars 8 and 9
    // give 9. Otherwise the earliest bar wins.
    return kept.size() > 1 && kept[1] == kept[0] + 1 ? kept[1] : kept[0];
}

// Two searches work on the profile scaled to a maximum of 1: a list of dense positions, and three
// scans tried in order until one hits. The rules at the end choose between them and turn the beat
// position into a bar.
std::int32_t introProfileEstimate (const std::vector<double>& profile)
{
    std::vector<double> P ((std::size_t) kProfileBeats, 0.0);
    const double top = profile.empty() ? 0.0 : *std::max_element (profile.begin(), profile.end());
    const double scale = top != 0.0 ? 1.0 / top : kZeroScale;
    for (std::int32_t k = 0; k < kProfileBeats && k < (std::int32_t) profile.size(); ++k)
        P[(std::size_t) k] = profile[(std::size_t) k] * scale;
    auto p = [&P] (std::int32_t k) { return P[(std::size_t) k]; };

    std::vector<std::int32_t> dense;
    for (std::int32_t pos = 1; pos <= 96; ++pos)
    {
        const std::int32_t k = pos - 1;
        if (p (k) < 0.5)
            continue;
        // A strong beat off the bar grid with three silent beats behind it is a lone hit, not the
        // start of a dense stretch.
        if (k % 4 != 0 && p (k + 1) + p (k + 2) + p (k + 3) == 0.0)
            continue;
        const std::int32_t active = activeIn (P, k, k + 7);
        const double m = active > 0 ? sumOf (P, k, k + 7) / active : 0.0;
        if ((active >= 5 && m >= 0.4) || (active == 4 && m >= 0.5))
            dense.push_back (pos);
    }
    const std::int32_t L1 = dense.size() > 0 ? dense[0] : 0;
    const std::int32_t L2 = dense.size() > 1 ? dense[1] : 0;

    std::int32_t q = 0;
    bool scanned = false;
    for (std::int32_t a = 6; a <= 97 && ! scanned; ++a)
    {
        // From beat 36 on, this scan accepts a start only if everything before it is silent.
        if (a >= 36 && sumOf (P, 0, a - 2) != 0.0)
            break;
        if (! (p (a - 1) > 0.0))
            continue;
        const std::int32_t cnt16 = activeIn (P, a - 1, a + 14);
        const double m16 = sumOf (P, a - 1, a + 14) * 0.0625;
        if (! ((cnt16 >= 8 && m16 > 0.1) || (cnt16 >= 6 && m16 > 0.2)))
            continue;
        if (! (p (a - 1) * p (a + 1) * p (a + 2) > 0.0 || p (a - 1) * p (a) > 0.0))
            continue;
        // The lead-in is averaged from beat 5 up to beat a - 1, which is a - 5 values; starting at
        // a = 6 keeps that count above zero.
        if (! (sumOf (P, 4, a - 2) / (a - 5) < 0.05))
            continue;
        q = a;
        scanned = true;
    }
    for (std::int32_t t = 9; t <= 34 && ! scanned; ++t)
    {
        std::int32_t groups[8] = {};
        const std::int32_t groupCount = std::min ((t - 1) / 4, 8);
        for (std::int32_t g = 0; g < groupCount; ++g)
            for (std::int32_t k = 4 * g; k < 4 * g + 4; ++k)
                groups[g] += p (k) > 0.0 ? 1 : 0;
        bool busy = false;
        for (std::int32_t g = 0; g + 1 < groupCount; ++g)
            busy = busy || (groups[g] >= 3 && groups[g + 1] >= 3);
        // Two adjacent groups of four with three or more active beats mean the music has already
        // begun. Later t would see the same groups, so the scan ends instead of going on.
        if (busy)
            break;
        if (! (p (t - 1) > 0.0))
            continue;
        if (activeIn (P, t - 1, t + 2) < 3 || activeIn (P, t + 3, t + 6) < 3 || activeIn (P, t + 7, t + 10) < 3)
            continue;
        const double s12 = sumOf (P, t - 1, t + 10);
        const double b = sumOf (P, 0, t - 2) / (t - 1);
        // Twelve beats must average above 0.4 and the lead-in must stay below half of that
        // average, since s12 / 24 is half of s12 / 12.
        if (s12 / 12.0 > 0.4 && b < s12 / 24.0)
        {
            q = t;
            scanned = true;
        }
    }
    for (std::int32_t t = 8; t <= 66 && ! scanned; ++t)
    {
        if (! (p (t - 1) > 0.0))
            continue;
        const std::int32_t cnt8 = activeIn (P, t - 1, t + 6);
        const double s8 = sumOf (P, t - 1, t + 6);
        const double s24 = sumOf (P, t - 1, t + 22);
        const double b = sumOf (P, 0, t - 2) / (t - 1);
        if (cnt8 < 3 || s24 / 24.0 < 0.1 || ! (b < 0.04))
            continue;
        // Either the active beats are strong on average or the first three open firmly. cnt8 is at
        // least 3 here, so the division holds.
        if (s8 / cnt8 >= 0.65 || (p (t - 1) > 0.7 && p (t) > 0.3 && p (t + 1) > 0.3))
        {
            q = t;
            scanned = true;
        }
    }

    // A search that found nothing leaves position 0, which rounds from 0.75 to bar 1. That is why
    // bar 1 is treated as no result in the choice below.
    const std::int32_t b0 = barOfPosition (L1), b1 = barOfPosition (q);
    const bool takeScan = (b0 == 1 || (b0 == 4 && b1 == 5) || (b0 == 8 && b1 == 9) || (b0 > b1 && b1 != 1))
                          && ! (b0 == 9 && b1 == 8) && ! (b0 == 5 && b1 == 4);
    const std::int32_t pos = takeScan ? q : L1;
    const std::int32_t e = barOfPosition (pos);
    if (e < 2)
        return e;
    // Beat 17 opens bar 5 and beat 33 opens bar 9. Positions near them are pulled onto those bars:
    // plain rounding would turn beat 14 into bar 4 and beat 19 into bar 6.
    if (pos >= 14 && pos <= 19)
        return 5;
    if (pos >= 30 && pos <= 35)
        return 9;
    if (e == 4)
        return barOfPosition (L2) == 5 ? 5 : 4;
    if (e == 8)
        return ! takeScan && barOfPosition (L2) == 9 ? 9 : 8;
    return e;
}

// Ranks the first 17 bars by how much the level changes on entering them, tries the best three and
// accepts the first that stands out from the bars before it. X is padded to 28 bars and scaled in
// place, and S receives the signed-direction ratios, where S[i] is bar i + 1 over bar i.
std::int32_t barSeriesEstimate (std::vector<double>& X, bool seriesB, std::vector<double>& S)
{
    if (X.size() < (std::size_t) kSeriesBars)
        X.resize ((std::size_t) kSeriesBars, 0.0);
    const auto n = (std::int32_t) X.size();
    const double top = *std::max_element (X.begin(), X.end());
    // A zero maximum scales like any other zero maximum, never to NaN.
    const double scale = top != 0.0 ? 1.0 / top : kZeroScale;
    for (std::int32_t i = 0; i <= n - 2; ++i)
        X[(std::size_t) i] *= scale;
    S.assign ((std::size_t) kSeriesBars, 0.0);
    std::vector<double> R ((std::size_t) kSeriesBars, 0.0);
    for (std::int32_t i = 0; i <= 26; ++i)
    {
        X[(std::size_t) i] = guarded (X[(std::size_t) i]);
        X[(std::size_t) i + 1] = guarded (X[(std::size_t) i + 1]);
        S[(std::size_t) i + 1] = X[(std::size_t) i + 1] / X[(std::size_t) i];
        R[(std::size_t) i + 1] = fold (S[(std::size_t) i + 1]);
    }
    std::vector<double> V (X.begin(), X.begin() + 27);
    std::vector<double> Rp (R.begin(), R.begin() + 27);
    Rp[0] = 0.0;
    if (seriesB)
        for (std::int32_t i = 1; i <= 16; ++i)
            if (V[(std::size_t) i - 1] < 0.02 && V[(std::size_t) i] < 0.02 && Rp[(std::size_t) i] < 3.0)
                Rp[(std::size_t) i] = 1.0;
    auto r = [&Rp] (std::int32_t i) { return i >= 0 && i < (std::int32_t) Rp.size() ? Rp[(std::size_t) i] : 0.0; };

    std::vector<std::int32_t> order (17);
    std::iota (order.begin(), order.end(), 1);
    std::stable_sort (order.begin(), order.end(), [&r] (std::int32_t a, std::int32_t b) { return r (a - 1) > r (b - 1); });
    std::vector<std::int32_t> T;
    // Bars 1 to 3 need a ratio of at least 1.35 to enter. Five are collected because the two steps
    // below can each remove one and three must remain.
    for (std::size_t k = 0; k < order.size() && T.size() < 5; ++k)
        if (! (k < 16 && order[k] <= 3 && r (order[k] - 1) < 1.35))
            T.push_back (order[k]);
    // Of two adjacent bars the earlier one stays, whichever ranked higher: both 8, 9 and 9, 8
    // leave 8.
    if (T.size() > 1 && T[1] == T[0] + 1)
        T.erase (T.begin() + 1);
    else if (T.size() > 1 && T[0] == T[1] + 1)
        T.erase (T.begin());
    if (T.size() > 2 && T[2] == T[1] + 1)
        T.erase (T.begin() + 2);
    else if (T.size() > 1 && T[1] == T[0] + 1)
        T.erase (T.begin() + 1);
    T.resize (std::min<std::size_t> (T.size(), 3));
    std::sort (T.begin(), T.end());
    std::vector<std::int32_t> tries = T;
    if (! seriesB && T.size() == 3)
    {
        const std::int32_t c0 = T[0], c1 = T[1], c2 = T[2];
        Rp[(std::size_t) c0 - 1] = guarded (Rp[(std::size_t) c0 - 1]);
        Rp[(std::size_t) c1 - 1] = guarded (Rp[(std::size_t) c1 - 1]);
        auto qr = [&r] (std::int32_t a, std::int32_t b) { return r (b - 1) / r (a - 1); };
        // Sums the ratios around bar k without its own, r (k - 1), so a smaller sum means a change
        // that is more isolated.
        auto N = [&r] (std::int32_t k) { return r (k - 2) + r (k) + r (k + 1); };
        // For two picks two bars apart, the later one is tried first if its ratio is more than
        // double or its surroundings are calmer. Order matters, because the first accepted bar
        // ends the loop.
        const bool first = c0 >= 3 && c1 - c0 == 2 && (qr (c0, c1) > 2.0 || N (c1) < N (c0));
        const bool second = c2 - c1 == 2 && (qr (c1, c2) > 2.0 || N (c2) < N (c1));
        if (first && second)
            tries = { c2, c1, c0 };
        else if (first)
            tries = { c1, c0, c2 };
        else if (second)
            tries = { c0, c2, c1 };
    }

    const double sigma = S[1];
    const bool beta = r (1) > 1.5 && (r (2) + r (3)) / 2.0 < 1.4;
    auto v = [&V] (std::int32_t i) { return i >= 0 && i < (std::int32_t) V.size() ? V[(std::size_t) i] : 0.0; };
    std::int32_t accepted = 0;
    for (const std::int32_t x : tries)
    {
        // Bar 2 has too little before it to compare with. It is accepted only when louder than bar
        // 1, with a clear change that settles in the next bars.
        if (x == 2 && sigma > 1.0)
        {
            if (beta)
            {
                accepted = x;
                break;
            }
            continue;
        }
        if (x < 3)
            continue;
        double mu = 0.0, delta = 0.0;
        // Bar 1 is left out of the average when bar 2 falls below 85 % of it, so a loud opening
        // bar does not distort the level before x.
        meanAndSpread (V, sigma >= 0.85 ? 0 : 1, x - 2, mu, delta);
        if (seriesB)
            delta = guarded (delta);
        const double value = v (x - 1);
        bool standsOut;
        if (delta >= 0.005)
            standsOut = value / (mu + delta) > 1.15 || value / (mu - delta) < 0.8695652173913044;
        else
            standsOut = delta == 0.0 ? value != mu : std::abs (mu - value) / delta > 15.0;
        bool following = standsOut;
        if (! standsOut)
        {
            if (x < 4)
                continue;
            if (r (x - 1) > 1.3)
            {
                // The second chance compares with just the last two or four bars, so a slow drift
                // earlier in the track cannot hide a local change.
                const std::int32_t w = x > 9 ? 4 : 2;
                double mu2 = 0.0, delta2 = 0.0;
                meanAndSpread (V, x - w - 1, x - 2, mu2, delta2);
                following = value / (mu2 + delta2) > 1.2 || value / (mu2 - delta2) < 0.8333333333333334;
            }
        }
        if (following)
        {
            V[(std::size_t) x + 2] = guarded (V[(std::size_t) x + 2]);
            const double rho = fold (v (x) / v (x + 2));
            const double g1 = (r (x) + r (x + 1)) / 2.0, g2 = (r (x + 1) + r (x + 2)) / 2.0;
            const double lambda = 0.6 * r (x - 1);
            // If the ratios after x stay high, both in themselves and against 60 % of the change
            // at x, the level has not settled and the next pick is tried.
            if (g1 >= 1.4 && g2 >= 1.4 && g1 >= lambda && g2 >= lambda && rho >= 1.1)
                continue;
            accepted = x;
            break;
        }
        const double before = guarded (seriesB ? (v (x - 4) + v (x - 3) + v (x - 2)) / 3.0 : (v (x - 3) + v (x - 2)) / 2.0);
        if (value / before > 1.4 || value / before < 0.7)
        {
            accepted = x;
            break;
        }
    }
    if (accepted == 0)
        return 0;
    const std::int32_t a = accepted;
    V[(std::size_t) a + 1] = guarded (V[(std::size_t) a + 1]);
    const double s1 = S[(std::size_t) a - 1], s2 = S[(std::size_t) a];
    if (a <= 2 && s1 <= 1.6)
        return 2;
    if (s1 <= 1.0)
        return s1 * s2 > 0.83 ? a + 1 : a;
    if (s2 >= 0.6 && s2 <= 1.15)
        return a;
    // The next bar changes strongly too. If bar a + 2 is within about 5 % of bar a, the bar
    // between was an exception and a stands; otherwise the new level begins one bar later.
    const double eps = v (a - 1) / v (a + 1);
    return eps >= 0.95 && eps <= 1.05 ? a : a + 1;
}

// Picks one bar from the four estimates, where 0 and 1 both count as no opinion. Three equal
// estimates win at once, and `scoresOut` is then left untouched; otherwise points for agreement,
// order and typical bars decide.
std::int32_t vote (std::array<std::int32_t, 4> V, const std::vector<double>& ratiosB, std::array<double, 4>* scoresOut)
{
    for (auto& v : V)
        v = v == 1 ? 0 : v;
    auto countOf = [&V] (std::int32_t x) { return (std::int32_t) std::count (V.begin(), V.end(), x); };
    std::array<double, 4> score {};
    // Testing the first two entries is enough, since three equal values among four must include
    // one of them.
    if (V[0] != 0 && countOf (V[0]) >= 3)
        return V[0];
    if (V[1] != 0 && countOf (V[1]) >= 3)
        return V[1];
    for (std::int32_t j = 0; j < 3; ++j)
    {
        // The search for an earlier copy keeps a pair from being rewarded twice, so each of its
        // two members gains exactly 1.0.
        if (V[(std::size_t) j] == 0 || countOf (V[(std::size_t) j]) != 2
            || std::find (V.begin(), V.begin() + j, V[(std::size_t) j]) != V.begin() + j)
            continue;
        for (auto& k : { 0, 1, 2, 3 })
            if (V[(std::size_t) k] == V[(std::size_t) j])
                score[(std::size_t) k] += 1.0;
    }
    std::vector<std::int32_t> U;
    for (const auto v : V)
        if (v != 0 && std::find (U.begin(), U.end(), v) == U.end())
            U.push_back (v);
    std::sort (U.begin(), U.end());
    const std::int32_t g = U.size() >= 2 ? U[1] - U[0] : 0;
    for (std::size_t k = 0; k < 4; ++k)
    {
        if (V[k] == 0)
            continue;
        const auto place = std::find (U.begin(), U.end(), V[k]) - U.begin();
        if (U.size() == 1)
            score[k] += 0.4;
        else if (place == 0)
            score[k] += g < 4 ? 0.4 : 0.7;
        else if (place == 1)
            score[k] += g <= 3 ? 0.2 : 0.0;
        else
            score[k] += -0.35;
    }
    std::array<std::int32_t, 4> byValue { 0, 1, 2, 3 };
    std::stable_sort (byValue.begin(), byValue.end(), [&V] (std::int32_t a, std::int32_t b) { return V[(std::size_t) a] > V[(std::size_t) b]; });
    for (std::size_t t = 0; t < 3; ++t)
    {
        const auto e0 = (std::size_t) byValue[t], e1 = (std::size_t) byValue[t + 1];
        // When two estimates differ by one bar, the later one gains. A zero cannot form such a
        // pair, because every 1 was cleared above.
        if (V[e0] - V[e1] != 1)
            continue;
        score[e0] += 0.75;
        if (e1 == 0)
            score[0] += 0.86;
        else if (e0 == 2 && e1 == 3)
            score[2] += 0.3;
    }
    // Estimates of 5, 0, 9 and 0 show the sums: 5 gets 0.7 + 1.8 = 2.5 and 9 gets 0 + 1.85, so bar
    // 5 wins.
    for (std::size_t k = 0; k < 4; ++k)
    {
        const std::int32_t v = V[k];
        if (v == 0)
            score[k] = 0.0;
        else if (v == 2)
            score[k] += 1.2;
        else if (v == 3)
            score[k] += 1.3;
        else if (v == 5 || v == 17)
            score[k] += 1.8;
        else if (v == 9)
            score[k] += 1.85;
        else if (v >= 18)
            score[k] += 0.44999999999999996;
        else
            score[k] += 1.0;
    }
    if (scoresOut != nullptr)
        *scoresOut = score;
    std::size_t winner = 0;
    // The strict comparison lets the lowest index win a tie.
    for (std::size_t k = 1; k < 4; ++k)
        if (score[k] > score[winner])
            winner = k;
    std::int32_t c = V[winner];

    std::vector<double> distinct (score.begin(), score.end());
    std::sort (distinct.begin(), distinct.end(), std::greater<>());
    distinct.erase (std::unique (distinct.begin(), distinct.end()), distinct.end());
    std::array<double, 4> sorted = score;
    std::stable_sort (sorted.begin(), sorted.end(), std::greater<>());
    std::int32_t inPlace = 0;
    for (std::size_t k = 0; k < 4; ++k)
        inPlace += score[k] == sorted[k] ? 1 : 0;
    const std::int32_t v3 = V[2];
    // The ratio on entering bar v3; an index outside the list gives 1.0, which can never trigger
    // the exception below.
    const double ratio = v3 >= 1 && (std::size_t) v3 - 1 < ratiosB.size() ? ratiosB[(std::size_t) v3 - 1] : 1.0;
    // A close runner-up from series B replaces the winner when it lies within four bars and 1.1
    // points and its own bar shows a sharp change. The first estimate, as winner, is never
    // overruled.
    if (distinct.size() >= 2 && score[2] == distinct[1] && inPlace == 1 && v3 != 0 && std::abs (c - v3) <= 4
        && winner != 0 && score[winner] - score[2] <= 1.1 && (ratio < 0.32 || ratio > 1.5))
        c = v3;
    return c;
}
} // namespace firstphrase

bool songStructureFindFirstPhrase (const AnalysisDoubleArray& beatLevel, AnalysisDoubleArray& barSeriesB,
                                   AnalysisDoubleArray& barSeriesC, std::int32_t f,
                                   const AnalysisDoubleArray& beatProfile, AnalysisIntArray& candidates,
                                   std::int32_t& firstPhraseBeat, std::int32_t& found) noexcept
{
    if (beatLevel.data == nullptr || barSeriesB.data == nullptr || barSeriesC.data == nullptr
        || beatProfile.data == nullptr || beatLevel.count < 0)
        return false;
    try
    {
        auto vec = [] (const AnalysisDoubleArray& a) { return std::vector<double> (a.data, a.data + std::max (a.count, 0)); };
        std::array<std::int32_t, 4> estimates {};
        estimates[0] = firstphrase::energyJumpEstimate (vec (beatLevel), f);
        estimates[1] = firstphrase::introProfileEstimate (vec (beatProfile));
        std::vector<double> ratiosB, ratiosC;
        auto seriesB = vec (barSeriesB), seriesC = vec (barSeriesC);
        estimates[2] = firstphrase::barSeriesEstimate (seriesB, true, ratiosB);
        estimates[3] = firstphrase::barSeriesEstimate (seriesC, false, ratiosC);
        // The estimates padded the vectors to at least 28 entries, so copying `count` values back
        // stays in range; padding beyond the caller's length is not returned.
        std::copy_n (seriesB.begin(), barSeriesB.count, barSeriesB.data);
        std::copy_n (seriesC.begin(), barSeriesC.count, barSeriesC.data);
        if (AnalysisIntArray::setSize (candidates, 4, true) == nullptr)
            return false;
        // Bars become beats here: with f = 3, bar 5 gives 3 + 4 x 4 = 19. A 0 marks an estimate
        // without a later start.
        for (std::size_t k = 0; k < 4; ++k)
            candidates.data[k] = estimates[k] > 1 ? f + 4 * (estimates[k] - 1) : 0;
        const std::int32_t c = firstphrase::vote (estimates, ratiosB);
        // Without a winner the phrase starts at f itself, and `found` is still 1. On failure
        // neither output is written.
        firstPhraseBeat = c != 0 ? f + 4 * (c - 1) : f;
        found = 1;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
