/*
 * Builds the number tables that turn a knob position into gain and bandwidth for the tone
 * controls. A peaking design goes from knob to table index, then reads gain and Q at that same
 * index, so those two tables must keep the same length and centre. The isolator table stands apart
 * and is indexed by the knob itself. Each table is a function-local static that is filled once and
 * then shared read-only.
 */
#include "EqTables.h"

#include <cmath>

namespace vqxfrm::eqtables
{

const std::array<std::uint16_t, 256>& knobIndex()
{
    static const std::array<std::uint16_t, 256> table {
        0,   0,   0,   2,   4,   6,   8,   10,  11,  13,  14,  16,  17,  19,  20,  21,
        23,  24,  26,  27,  29,  31,  33,  35,  37,  39,  42,  44,  47,  49,  52,  55,
        58,  61,  64,  67,  70,  73,  76,  79,  81,  84,  86,  89,  91,  94,  96,  99,
        101, 104, 106, 109, 111, 114, 116, 119, 121, 124, 126, 129, 131, 134, 136, 139,
        141, 144, 146, 148, 150, 152, 154, 156, 158, 160, 162, 164, 166, 167, 169, 170,
        172, 173, 175, 176, 178, 179, 181, 182, 184, 185, 187, 188, 190, 191, 193, 194,
        196, 197, 199, 200, 202, 203, 205, 206, 208, 209, 211, 212, 214, 215, 217, 218,
        220, 221, 223, 224, 226, 227, 229, 230, 232, 233, 235, 236, 238, 238, 238, 238,
        238, 238, 238, 238, 239, 241, 242, 244, 245, 247, 248, 250, 251, 253, 254, 256,
        257, 259, 260, 262, 263, 265, 266, 268, 269, 271, 272, 274, 275, 277, 278, 280,
        281, 283, 284, 286, 287, 289, 290, 292, 293, 295, 296, 298, 299, 301, 302, 304,
        305, 307, 308, 310, 311, 313, 314, 316, 317, 319, 320, 322, 323, 325, 326, 328,
        330, 332, 334, 336, 338, 340, 342, 344, 346, 348, 350, 352, 354, 356, 358, 360,
        362, 364, 366, 368, 370, 372, 374, 376, 378, 380, 382, 385, 387, 390, 392, 395,
        397, 400, 403, 406, 409, 412, 415, 418, 421, 424, 427, 430, 433, 436, 439, 442,
        445, 448, 451, 454, 457, 460, 463, 466, 469, 473, 476, 479, 483, 487, 487, 487
    };
    return table;
}

namespace
{
// Linear gain in steps of 0.004: index 0 gives 1 - 0.952 = 0.048, index 238 exactly 1 and index
// 487 gives 1.996. It stays above zero over the whole table, which the logarithm and the division
// by it below rely on.
double amplitude (int i) { return 1.0 + 0.004 * (i - kCentreIndex); }
} // namespace

const std::array<float, kGainEntries>& gainDb()
{
    static const auto table = []
    {
        std::array<float, kGainEntries> t {};
        for (int i = 0; i < kGainEntries; ++i)
            t[(size_t) i] = (float) (20.0 * std::log10 (amplitude (i)));
        return t;
    }();
    return table;
}

const std::array<float, kGainEntries>& qTable (int band)
{
    static const auto make = [] (double q0)
    {
        std::array<float, kGainEntries> t {};
        for (int i = 0; i < kGainEntries; ++i)
        {
            const double a = amplitude (i);
            // Q is lowest at the centre and rises both ways: to 1.996 times q0 at index 487, and
            // to q0 / 0.048, about 20.8 times q0, at index 0.
            t[(size_t) i] = (float) (a >= 1.0 ? q0 * a : q0 / a);
        }
        return t;
    };
    static const auto outer = make (0.08018996);
    static const auto middle = make (0.11026119);
    return band == 1 ? middle : outer;
}

const std::array<float, 256>& isolatorGain()
{
    static const auto table = []
    {
        std::array<float, 256> t {};
        const float low[] = { 0.0591f, 0.0691f, 0.0791f, 0.0895f };
        const double top = std::pow (10.0, 0.3);
        // Starts at 1, so entry 0 keeps the zero it was initialised with.
        for (int k = 1; k < 256; ++k)
        {
            // The pieces nearly meet: knob 9 gives 0.0486 and 10 gives 0.0591, 13 gives 0.0895 and
            // 14 gives 12 / 122 = 0.098, 123 gives 0.992 before the flat 1.0. At 253 the rise has
            // gone 122 / 122 of the way, which is top itself.
            double v;
            if (k <= 9)
                v = 0.0006 * k * k;
            else if (k <= 13)
                v = low[k - 10];
            else if (k <= 123)
                v = (k - 2) / 122.0;
            else if (k <= 131)
                v = 1.0;
            else if (k <= 253)
                v = 1.0 + (k - 131) * (top - 1.0) / 122.0;
            else
                v = top;
            t[(size_t) k] = (float) v;
        }
        return t;
    }();
    return table;
}

} // namespace vqxfrm::eqtables
