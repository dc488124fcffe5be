#pragma once

namespace vqxfrm
{

// One second-order IIR section for a stereo pair, transposed direct form II
// with double-precision state. Owners write the rate, corner and the five
// normalised coefficients directly (a0 = 1:
// y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2]); writing coefficients
// sets `coefficientsChanged`, and the next run re-derives the state from the
// sample history as if the new coefficients had always been in use, so a
// coefficient change does not click.
//
// Threads: the owner's audio thread.
struct BiquadSection
{
    double sampleRate = 0.0;
    double period = 0.0;
    double periodSquared = 0.0;
    double omega = 0.0;          // corner in rad/s, normally prewarped
    double omegaSquared = 0.0;
    double damping = 0.0;        // 1/Q
    double dampingOmega = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1Left = 0.0, s1Right = 0.0, s2Left = 0.0, s2Right = 0.0;
    double x1Left = 0.0, x2Left = 0.0, x1Right = 0.0, x2Right = 0.0;
    double y1Left = 0.0, y2Left = 0.0, y1Right = 0.0, y2Right = 0.0;
    bool coefficientsChanged = false;

    // Sets the rate and its derived periods.
    void setSampleRate (double rate) noexcept;
    // Sets omega (rad/s) and damping and their derived products.
    void setCorner (double omegaRadPerSecond, double dampingK) noexcept;

    // Shelf designs from a gain in dB at the stored corner and damping.
    void setHighShelfGain (double gainDb) noexcept;
    void setLowShelfGain (double gainDb) noexcept;

    // Writes new coefficients and marks them changed.
    void setCoefficients (double nb0, double nb1, double nb2, double na1, double na2) noexcept;

    // Clears coefficients, state and history: the section outputs silence.
    void clearToSilence() noexcept;
    // Clears state and history, keeping the coefficients.
    void clearState() noexcept;

    // Runs n samples of both channels; in and out may be the same arrays.
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int n) noexcept;
    void processDouble (const double* inLeft, const double* inRight, double* outLeft, double* outRight, int n) noexcept;

    // True when a run of +0.0 would give +0.0 and leave the state at +0.0
    // (no coefficient change waiting, the state +0.0, the coefficients such
    // that silence keeps it there); a run then only moves the history, which
    // takeSilence does for an owner that knows its n samples are +0.0.
    bool restsOnSilence() const noexcept;
    void takeSilence (int n) noexcept;

private:
    void designFromPrototype (double c2, double c1, double c0, double d1, double d0) noexcept;
    template <typename S>
    void run (const S* inLeft, const S* inRight, S* outLeft, S* outRight, int n) noexcept;
};

} // namespace vqxfrm
