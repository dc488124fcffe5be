#include "PitchShifter.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

PitchShifter::PitchShifter (int size, double rate)
{
    prepare (size > 0 ? size : 512, rate > 0.0 ? rate : 44100.0);
}

void PitchShifter::prepare (int size, double rate)
{
    blockSize = size > 0 ? size : 512;
    sampleRate = rate > 0.0 ? rate : 44100.0;
    fadeLength = (int) (sampleRate * 0.003);
    invFadeLength = 1.0f / (float) std::max (1.0, std::trunc (sampleRate * 0.003));
    minDelay = (int) (sampleRate * 0.013);
    maxDelay = (int) (sampleRate * 0.023);
    warmUpLength = (int) (sampleRate * 0.03);
    crossFading = false;
    warmingUp = true;
    direction = 0;
    speed = 0.0f;
    spliceJump = 0;
    sinceCrossing = 0;
    readDelay = 0.0f;

    for (auto& w : work)
        w.assign ((size_t) blockSize, 0.0f);
    analysis.assign ((size_t) blockSize + 1, 0.0f);
    history = std::make_unique<HistoryBuffer> (2, blockSize + (int) (sampleRate * 0.033), true);

    const int r = std::max (10, (int) sampleRate);
    for (IirFilter* f : { (IirFilter*) &highPass, (IirFilter*) &lowPass })
        f->setSampleRate (r);
    highPass.cutoff = std::clamp (highPass.nyquist, 5.0f, 30.0f);
    lowPass.cutoff = std::clamp (lowPass.nyquist, 5.0f, 300.0f);
    highPass.calculateCoefficients();
    lowPass.calculateCoefficients();

    outputFade.setSampleRate (sampleRate);
    outputFade.setRampTime (20.0f);
    outputFade.setValue (1.0f);
}

void PitchShifter::reset() noexcept
{
    crossFading = false;
    warmingUp = true;
    direction = 0;
    speed = 0.0f;
    spliceJump = 0;
    sinceCrossing = 0;
    readDelay = 0.0f;
    fadeCounter = 0;
    for (auto& w : work)
        std::fill (w.begin(), w.end(), 0.0f);
    std::fill (analysis.begin(), analysis.end(), 0.0f);
    history->clear();
    highPass.clearState();
    lowPass.clearState();
    outputFade.setValue (1.0f);
}

std::pair<float, float> PitchShifter::readHistory (float delay) const noexcept
{
    const int whole = (int) delay;
    return history->readAt (whole, delay - (float) whole, HistoryBuffer::fourPoint);
}

void PitchShifter::process (float* left, float* right, int n) noexcept
{
    for (int pos = 0; pos < n; pos += blockSize)
        processPiece (left + pos, right + pos, std::min (blockSize, n - pos));
}

void PitchShifter::processPiece (float* left, float* right, int n) noexcept
{
    // Analysis band: 30..300 Hz, mostly the left channel.
    std::copy (left, left + n, work[0].begin());
    std::copy (right, right + n, work[1].begin());
    highPass.processInPlace (work[0].data(), work[1].data(), n);
    lowPass.processInPlace (work[0].data(), work[1].data(), n);
    for (int k = 0; k < n; ++k)
        analysis[(size_t) k + 1] = 0.9140625f * work[0][(size_t) k] + 0.0859375f * work[1][(size_t) k];
    for (int k = 0; k < n; ++k)
    {
        const float a = analysis[(size_t) k], b = analysis[(size_t) k + 1];
        if (a < 0.0f && a * b <= 0.0f)
        {
            if (sinceCrossing >= minDelay)
                sinceCrossing = -k;
            break;
        }
    }
    analysis[0] = analysis[(size_t) n];

    for (int i = 0; i < n; ++i)
    {
        const float inL = left[i], inR = right[i];
        float outL, outR;

        if (warmingUp)
        {
            const int valid = history->getValidLength();
            if (valid < warmUpLength)
            {
                readDelay += 1.0f;
                outL = inL;
                outR = inR;
            }
            else
            {
                readDelay -= speed;
                const auto shifted = readHistory (readDelay);
                const float F = std::min (1.0f, (float) (valid - warmUpLength) * invFadeLength);
                const float S = (3.0f - 2.0f * F) * F * F;
                outL = (1.0f - S) * inL + S * shifted.first;
                outR = (1.0f - S) * inR + S * shifted.second;
                if (S >= 1.0f - invFadeLength)
                    warmingUp = false;
            }
        }
        else
        {
            if (! crossFading)
            {
                speed += std::clamp (targetSpeed - speed, -0.05f, 0.05f);
                const int D = (int) readDelay;
                const int d = D - (int) speed;
                const int J = (int) (speed * (float) fadeLength);
                const int G = minDelay, H = maxDelay, P = sinceCrossing;
                int T = -1;
                if (speed > 0.0f)
                {
                    direction = 1;
                    if (d <= G)
                        T = H + J;
                    else if (d <= G + J && G + J < P && P < H + J)
                        T = P;
                }
                else if (speed == 0.0f)
                {
                    direction = 0;
                    if (d < G)
                        T = G;
                }
                else
                {
                    direction = 2;
                    if (d >= H)
                        T = G + J;
                    else if (d >= G + J && G < P && P < D)
                        T = P;
                }
                if (T >= 0)
                {
                    spliceJump = T - D;
                    crossFading = true;
                    fadeCounter = 0;
                    ++spliceCount;
                }
            }

            readDelay -= speed;
            const auto old = readHistory (readDelay);
            if (! crossFading)
            {
                outL = old.first;
                outR = old.second;
            }
            else
            {
                const auto fresh = readHistory (readDelay + (float) spliceJump);
                const float F = (float) fadeCounter * invFadeLength;
                const float S = (3.0f - 2.0f * F) * F * F;
                outL = (1.0f - S) * old.first + S * fresh.first;
                outR = (1.0f - S) * old.second + S * fresh.second;
                ++fadeCounter;
                if (F >= 1.0f - invFadeLength)
                {
                    crossFading = false;
                    readDelay += (float) spliceJump;
                }
            }
        }

        history->write (&inL, &inR, 1);
        left[i] = outL;
        right[i] = outR;
    }

    sinceCrossing += n;
    outputFade.setTarget (muteBelowSpeed && speed < -0.95f ? 0.0f : 1.0f);
    outputFade.process (left, right, left, right, n);
}

} // namespace vqxfrm
