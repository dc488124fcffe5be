#pragma once

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <array>
#include <memory>
#include <vector>

namespace vqxfrm
{

// Measures how loud a stereo signal is: an optionally band-limited copy
// (the side chain) is rectified, peaks are collected over 33.3 ms windows
// and the last 24 window peaks (about 0.8 s) give two levels: `level`, which
// rises at once and falls only after 1.2 s below 75 % of itself (gliding down
// over one second), and `heldLevel`, which follows the recent peaks as soon
// as they fall below 75 % of `level`. The input is never modified.
//
// Side-chain types: 0 and 2 low-pass 284 Hz, 1 high-pass 3250 Hz, 3 high-pass
// 284 Hz, 4 low-pass 80 Hz (each two second-order sections), others none.
//
// Threads: construction, prepare and setSampleRate from the owner's prepare
// step (prepare allocates); createEnvelope on the owner's audio thread. A
// block longer than the prepared size is analysed in pieces.
class EnvelopeGenerator
{
public:
    EnvelopeGenerator (int blockSize, int type, double sampleRate);

    void prepare (int blockSize);
    void setSampleRate (double rate);
    void createEnvelope (const float* left, const float* right, int n) noexcept;

    float getLevel() const noexcept { return levelRamp.getCurrent(); }
    float getHeldLevel() const noexcept { return heldLevel; }
    const std::vector<float>& getRectified() const noexcept { return rectified; }
    int getBlockSize() const noexcept { return blockSize; }
    int getType() const noexcept { return type; }

    // At rest: nothing measured is left (the window peak, the history and
    // both levels zero, the level ramp steady) and the side chain's filters
    // hold no memory. A silent piece then changes nothing but the window
    // count: the generator does only that (and writes the piece's silent
    // rectified samples), with the same results as the whole analysis.
    // Off, every piece is analysed whole (the reference the skip is held to).
    bool atRest() const noexcept;
    void setSkipsAtRest (bool on) noexcept { skipsAtRest = on; }
    // For an owner that knows its n samples are silent while atRest holds:
    // what createEnvelope would do with them, without reading them.
    bool restsOnSilence() const noexcept { return windowSamples > 0 && atRest(); }
    void takeSilence (int n) noexcept;

private:
    static constexpr int kHistorySize = 24;

    void analysePiece (const float* left, const float* right, int n) noexcept;
    void restPiece (int n) noexcept;
    void handle (int offset, int count) noexcept;
    void closeWindow() noexcept;
    void updateLevel (int k) noexcept;

    double sampleRate;
    int blockSize;
    int type;
    std::array<std::vector<float>, 2> sideChain;
    std::vector<float> rectified;
    // Samples at the start of `rectified` that may hold other than zero: past
    // them it is all zeros, so clearing the first n for a silent piece clears
    // only up to here.
    int rectifiedDirty = 0;
    std::vector<std::unique_ptr<IirFilter>> filters;
    std::array<float, kHistorySize> history {};
    int historyIndex = 0;
    bool historyFull = false;
    float windowMs = 33.3f;
    int windowSamples;
    int releaseWaitSamples;
    int releaseWait = 0;
    int windowFill = 0;
    float windowPeak = 0.0f;
    float heldLevel = 0.0f;
    GainRamp levelRamp { 1000.0f };
    bool skipsAtRest = true;
};

} // namespace vqxfrm
