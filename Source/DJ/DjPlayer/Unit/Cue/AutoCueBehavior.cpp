/*
 * Finds a cue position at the first audible frame of a track and keeps the switch and level that
 * go with it. prepare derives the rounding step from the sample rate, setLevel turns decibels into
 * a linear threshold, and the search reads that threshold once before it walks the source block by
 * block. A hit is written to the cue point and to an atomic copy of its position. A failed search
 * writes neither, so an earlier result stays until clearAutoCuePoint runs.
 */
#include "AutoCueBehavior.h"

#include "Source/Audio/AudioSource/IStereoAudioSource.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace vqxfrm
{

namespace
{
constexpr const char* kAutoCuePath = "Source/DJ/DjPlayer/Unit/Cue/AutoCueBehavior";

void waitOneMillisecond()
{
    std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
} // namespace

AutoCueBehavior::AutoCueBehavior (DjPlayerCore& coreIn) : DjPlayerCore::Behavior (coreIn)
{
    prepare (coreIn.getOutputSampleRate());
}

AutoCueBehavior::~AutoCueBehavior() = default;

void AutoCueBehavior::prepare (int sampleRate) noexcept
{
    const int rate = sampleRate >= 1 ? sampleRate : 44100;
    // At 44100 the step is 294 frames. A rate below 150 truncates to 0, which the search has to
    // test for before dividing.
    cueStep = static_cast<int> (static_cast<double> (rate) * 0.006666666666666667);
    searchLimit = 2147483647;
}

void AutoCueBehavior::doEnableAutoCue (IControlClient* client, EnableOrNot e)
{
    enabled.store (convertEnableOrNot (e, enabled.load (std::memory_order_relaxed)), std::memory_order_relaxed);
    core.notifyDeck<&IDjPlayerCoreListener::onAutoCueEnabled> (client);
}

void AutoCueBehavior::setLevel (int level) noexcept
{
    if (level == levelDb.load (std::memory_order_relaxed))
        return;
    // The factor 0.05 is the division by 20: a level of -60 becomes the exponent -3 and a
    // threshold of 0.001.
    threshold.store (std::pow (10.0f, static_cast<float> (level) * 0.05f), std::memory_order_relaxed);
    levelDb.store (level, std::memory_order_relaxed);
}

void AutoCueBehavior::clearAutoCuePoint() noexcept
{
    autoCuePoint.clear();
    foundIn.store (-1, std::memory_order_relaxed);
}

void AutoCueBehavior::execSearchAutoCuePoint (IStereoAudioSource* source)
{
    if (! ExistenceConfirmable::confirm (source) || searchLimit < 0)
    {
        CheckMessage::report (kAutoCuePath, "execSearchAutoCuePoint");
        return;
    }
    if (searchLimit == 0)
    {
        CheckMessage::report (kAutoCuePath, "execSearchAutoCuePoint");
        return;
    }

    const float level = threshold.load (std::memory_order_relaxed);
    int pos = 0;
    int len = kSearchBlockFrames;
    int waitAvailable = 0;
    int waitReady = 0;

    for (;;)
    {
        const int last = source->getLength() - 1;
        // The last block is cut to end at the final frame's index: with 1000 frames and pos 512,
        // len is 487. An empty source gives -1 here, which the clamp before the read turns into 0.
        if (last <= pos + kSearchBlockFrames)
            len = last - pos;

        if (! source->isReadyToRead (pos, false))
        {
            waitOneMillisecond();
            if (waitAvailable > kMaximumWaits - 1)
            {
                CheckMessage::report (kAutoCuePath, "execSearchAutoCuePoint");
                return;
            }
            ++waitAvailable;
        }
        else
        {
            source->prepareSpecifiedPos (pos, false, 0, 0);
            // waitReady is not reset between blocks, so the 5001 waits are shared by the whole
            // search. Once they are used up, a later block gets at most one more wait before it is
            // read anyway.
            const int limit = std::max (waitReady, kMaximumWaits) + 1;
            while (! source->isReady (pos, false))
            {
                waitOneMillisecond();
                if (++waitReady >= limit)
                {
                    CheckMessage::report (kAutoCuePath, "execSearchAutoCuePoint");
                    break; // the read still happens
                }
            }

            const int count = std::clamp (len, 0, kSearchBlockFrames);
            const int end = source->readSimply (scratch.data(), pos, count, false);
            const int n = end - pos;
            if (n < 0)
            {
                CheckMessage::report (kAutoCuePath, "execSearchAutoCuePoint");
                return;
            }

            for (int i = 0; i < n && i < kSearchBlockFrames; ++i)
            {
                const auto& frame = scratch[static_cast<std::size_t> (i)];
                if (std::max (std::abs (frame.left), std::abs (frame.right)) >= level)
                {
                    const int hit = pos + i;
                    // Integer division rounds down: with a step of 294, a hit at 1000 gives cue
                    // 882, so the cue never falls after the sound.
                    const int cue = cueStep == 0 ? 0 : (hit / cueStep) * cueStep;
                    if (cue >= 0)
                    {
                        autoCuePoint.moveInPointBuffer (cue);
                        foundIn.store (cue, std::memory_order_relaxed);
                    }
                    return;
                }
            }

            if (pos + kSearchBlockFrames >= last)
            {
                CheckMessage::report (kAutoCuePath, "execSearchAutoCuePoint"); // the end of the track
                return;
            }
            // A read that brings nothing before the end would repeat for
            // ever: the search ends there with no cue.
            if (n == 0)
            {
                CheckMessage::report (kAutoCuePath, "execSearchAutoCuePoint");
                return;
            }
            waitAvailable = 0;
            // A short read also caps the next request: after 200 frames came back, 200 are asked
            // for next, unless the end of the track sets len.
            len = n;
            pos = end;
        }

        if (pos >= searchLimit)
        {
            CheckMessage::report (kAutoCuePath, "execSearchAutoCuePoint");
            return;
        }
    }
}

} // namespace vqxfrm
