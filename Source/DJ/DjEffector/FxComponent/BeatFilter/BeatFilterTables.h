#pragma once

namespace vqxfrm
{

// The beat filter's coefficient tables: four frequency sets of 129 entries
// (A, B: low- and high-pass of the low-pass-first order; C, D: low- and
// high-pass of the high-pass-first order; D is a quarter of C), turned into
// first-order coefficients for 44100, 48000 and 96000 Hz. Built once at
// program start-up, before any audio thread runs; read-only afterwards.
struct BeatFilterTables
{
    static constexpr int kSize = 129;

    enum Set : int
    {
        setA = 0,
        setB,
        setC,
        setD
    };

    // The frequency (Hz) of a set's entry.
    static double frequency (int set, int index) noexcept;
    // The coefficient table of a set at a rate; null for another rate.
    static const float* coefficients (int set, int rate) noexcept;
};

} // namespace vqxfrm
