#pragma once

namespace vqxfrm
{

// The shared state and processing of the IIR sections of the effects: a
// stereo direct-form-I section with float coefficients, with an optional
// feedback of the last output into the input (0 wherever the engine uses a
// section, except the noise effect's band-pass).
//
// Owners set the rate (setSampleRate, which also limits the cutoff to the
// Nyquist frequency, clears the state and recomputes) or write `cutoff` and
// `q` and call calculateCoefficients; then process once per block.
//
// Threads: the owner's audio thread.
class IirFilter
{
public:
    virtual ~IirFilter() = default;

    virtual void processInPlace (float* left, float* right, int n) noexcept;
    virtual void process (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    virtual void calculateCoefficients() noexcept = 0;

    // Stores the rate (at least 10) and the Nyquist frequency (half of it,
    // rounded down), limits the cutoff to it, clears the state, recomputes.
    void setSampleRate (int rate) noexcept;
    void clearState() noexcept;
    // Whether the section's memory is all zero: silence in then gives
    // silence out and leaves the memory zero.
    bool isSettled() const noexcept
    {
        return x1Left == 0.0f && x1Right == 0.0f && y1Left == 0.0f && y1Right == 0.0f && x2Left == 0.0f && x2Right == 0.0f
            && y2Left == 0.0f && y2Right == 0.0f && lastLeft == 0.0f && lastRight == 0.0f;
    }

    float nyquist = 22050.0f;
    int sampleRate = 44100;
    float cutoff = 1000.0f;
    float x1Left = 0.0f, x1Right = 0.0f;
    float y1Left = 0.0f, y1Right = 0.0f;
    float x2Left = 0.0f, x2Right = 0.0f;
    float y2Left = 0.0f, y2Right = 0.0f;
    float lastLeft = 0.0f, lastRight = 0.0f;
    float feedback = 0.0f;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    double q = 0.7071067811865476;

protected:
    // Whether the section uses the second-order terms.
    virtual bool isSecondOrder() const noexcept { return true; }
};

class IirLpf2ndOrder : public IirFilter
{
public:
    IirLpf2ndOrder (int rate = 44100, float cutoffHz = 1000.0f);
    void calculateCoefficients() noexcept override;
};

class IirHpf2ndOrder : public IirFilter
{
public:
    IirHpf2ndOrder (int rate = 44100, float cutoffHz = 1000.0f);
    void calculateCoefficients() noexcept override;
};

// Second-order band-pass with unity gain at the centre frequency `cutoff`:
// K = tan (pi fc / rate), Q' = max (Q, 0.01), r = 1 / (1 + K/Q' + K^2),
// b0 = K/Q' r, b1 = 0, b2 = -b0, a1 = 2 (K^2 - 1) r, a2 = (1 - K/Q' + K^2) r.
class IirBpf2ndOrder : public IirFilter
{
public:
    IirBpf2ndOrder (int rate = 44100, float cutoffHz = 1000.0f);
    void calculateCoefficients() noexcept override;
};

// First-order bilinear low-pass: b0 = b1 = K / (K + 1), a1 = (K - 1)/(K + 1)
// with K = tan (pi fc / rate). Built with the cutoff (Nyquist / 2 + 2.5) Hz.
class IirLpf1stOrder : public IirFilter
{
public:
    explicit IirLpf1stOrder (int rate = 44100);
    void calculateCoefficients() noexcept override;

protected:
    bool isSecondOrder() const noexcept override { return false; }
};

// First-order bilinear high-pass: b0 = 1 / (1 + K), b1 = -b0,
// a1 = (K - 1)/(K + 1). Built with the cutoff (Nyquist / 2 + 2.5) Hz.
class IirHpf1stOrder : public IirFilter
{
public:
    explicit IirHpf1stOrder (int rate = 44100);
    void calculateCoefficients() noexcept override;

protected:
    bool isSecondOrder() const noexcept override { return false; }
};

} // namespace vqxfrm
