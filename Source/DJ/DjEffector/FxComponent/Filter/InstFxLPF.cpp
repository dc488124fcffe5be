/*
 * Supplies the cutoff table and constants of a low-pass sweep, which the shared pad filter law
 * turns into filter settings for a pair of knob steps. The table falls from 12000 to 93 Hz at one
 * entry per two steps, and its last seven entries lie within 2 Hz of each other, so the end of the
 * sweep hardly moves.
 */
#include "InstFxLPF.h"

namespace vqxfrm
{

namespace
{
// Cutoff in Hz per pair of steps.
constexpr float kLowPassCutoffs[124] = {
    12000.0f,  11535.093f, 11088.197f, 10658.615f, 10245.677f, 9848.736f,  9467.174f,  9100.395f,  8747.824f,
    8408.914f, 8083.134f,  7769.9746f, 7468.948f,  7179.5845f, 6901.431f,  6634.054f,  6377.036f,  6129.975f,
    5992.4863f, 5754.1978f, 5494.754f, 5353.812f,  5131.0425f, 4936.1284f, 4768.766f,  4598.662f,  4425.536f,
    4279.117f, 4119.146f,  3945.3723f, 3777.5562f, 3685.4668f, 3538.8823f, 3407.5894f, 3281.383f,  3160.0662f,
    2983.4495f, 2881.3506f, 2773.5947f, 2670.0137f, 2570.4456f, 2474.7349f, 2332.7324f, 2214.2942f, 2109.2822f,
    2027.564f, 1949.0115f, 1873.5024f, 1800.9187f, 1731.1471f, 1664.0785f, 1599.6084f, 1517.6359f, 1448.0645f,
    1400.8009f, 1335.7559f, 1292.8434f, 1231.9808f, 1193.0889f, 1136.0911f, 1080.9141f, 1037.4873f, 990.74304f,
    955.616f,  917.0436f,  869.9656f,  817.12994f, 785.4725f,  755.0415f,  725.7895f,  697.6708f,  670.6414f,
    634.6593f, 609.6837f,  575.6758f,  552.59796f, 530.41425f, 509.08994f, 488.5918f,  468.8878f,  449.94717f,
    427.74036f, 405.23892f, 387.41553f, 370.75598f, 356.39206f, 337.58463f, 321.3121f, 304.28983f, 292.50095f,
    281.1688f, 270.27567f, 259.8046f,  249.73917f, 240.0637f,  230.7631f,  221.82281f, 213.2289f,  204.96794f,
    197.02701f, 189.39374f, 179.0562f, 169.22293f, 161.70558f, 155.44075f, 149.41862f, 143.6298f,  138.06526f,
    132.71631f, 127.57458f, 122.63205f, 117.881004f, 113.31403f, 108.92399f, 104.70403f, 100.64756f, 96.748245f,
    94.748245f, 94.45687f, 94.1655f,   93.87412f,  93.58275f,  93.291374f, 93.0f
};
} // namespace

std::unique_ptr<InstFxLPF> InstFxLPF::create (int rate, int frames)
{
    auto effect = std::make_unique<InstFxLPF> (rate, frames);
    // The effect is built first because the core is given the sampling rate the effect reports
    // rather than the argument. The lowPass type has to agree with the falling table in
    // calculateFilterSettings.
    effect->setCore (std::make_unique<FilterCore> (effect->getSamplingRate(), frames, FilterCore::lowPass));
    return effect;
}

void InstFxLPF::calculateFilterSettings (int a, int b, FilterSettings* out)
{
    // The law is a compile-time constant, so a call keeps nothing between blocks and its result
    // depends on the two steps alone. The third value in the braces repeats the table's first
    // cutoff; change the two together.
    static constexpr PadFilterLaw law { kLowPassCutoffs, { 1.0f, 0.0f, 12000.0f, 1.44f }, 1.44f, 0.0056470595f, true };
    applyPadFilterLaw (law, a, b, out);
}

} // namespace vqxfrm
