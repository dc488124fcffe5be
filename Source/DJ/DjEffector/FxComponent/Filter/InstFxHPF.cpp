/*
 * Supplies the cutoff table and constants of a high-pass sweep; the shared pad filter law turns
 * them and two knob steps into filter settings. The table's 124 entries cover 248 steps. Its size
 * is fixed, so a shorter list would still compile and end in cutoffs of 0 Hz.
 */
#include "InstFxHPF.h"

namespace vqxfrm
{

namespace
{
// Cutoff in Hz per pair of steps.
constexpr float kHighPassCutoffs[124] = {
    61,   67,   73,   79,   85,   92,   98,   104,  111,  116,  122,  128,  135,  141,  147,  154,  160,  167,
    174,  182,  189,  196,  205,  213,  222,  230,  240,  249,  259,  267,  278,  292,  305,  319,  332,  346,
    360,  373,  387,  400,  418,  436,  453,  471,  488,  506,  523,  541,  559,  576,  606,  636,  666,  696,
    726,  756,  786,  816,  845,  875,  915,  955,  994,  1034, 1073, 1113, 1152, 1192, 1232, 1271, 1331, 1391,
    1451, 1511, 1570, 1630, 1690, 1750, 1810, 1869, 1950, 2031, 2112, 2193, 2273, 2354, 2435, 2516, 2597, 2677,
    2792, 2907, 3021, 3136, 3250, 3365, 3480, 3594, 3709, 3823, 4001, 4178, 4355, 4532, 4709, 4886, 5064, 5241,
    5418, 5595, 5800, 6006, 6211, 6417, 6622, 6827, 7033, 7238, 7444, 7749, 8050, 8350, 8650, 8951
};
} // namespace

std::unique_ptr<InstFxHPF> InstFxHPF::create (int rate, int frames)
{
    auto effect = std::make_unique<InstFxHPF> (rate, frames);
    // The core takes the rate the effect reports, not the argument, so both run at the same one.
    // Its type must match the high-pass table used below.
    effect->setCore (std::make_unique<FilterCore> (effect->getSamplingRate(), frames, FilterCore::highPass));
    return effect;
}

void InstFxHPF::calculateFilterSettings (int a, int b, FilterSettings* out)
{
    static constexpr PadFilterLaw law { kHighPassCutoffs, { 1.0f, 0.0f, 61.0f, 0.0f }, 1.299829f, 0.0050973687f, false };
    applyPadFilterLaw (law, a, b, out);
}

} // namespace vqxfrm
