#include "VqxThreadedWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vqxfrm
{
namespace
{
constexpr int kIntegerScratchValues = 4096;
constexpr int kIdleMs = 10;

int toInteger (float x) noexcept
{
    if (x <= -1.0f)
        return std::numeric_limits<int>::min();
    if (x >= 1.0f)
        return std::numeric_limits<int>::max();
    return (int) std::lround ((double) x * 2147483647.0);
}
} // namespace

VqxThreadedWriter::VqxThreadedWriter (std::unique_ptr<juce::AudioFormatWriter> writer, juce::OutputStream* out,
                                      RecorderRing& r, juce::TimeSliceThread& t, Compressor& c,
                                      const juce::String& filePath, std::int64_t minimumFree,
                                      f2dsp::SamplingFunctionSRC<Float2>* src)
    : formatWriter (std::move (writer)),
      ring (r),
      thread (t),
      file (filePath.isEmpty() ? juce::File() : juce::File (filePath)),
      stream (out),
      limiter (c),
      minimumFreeStorage (minimumFree),
      converter (src)
{
    fileRate = formatWriter != nullptr ? formatWriter->getSampleRate() : 0.0;
    if (fileRate > 0.0)
    {
        limiter.setSampleRate ((std::uint64_t) fileRate);
        limiter.setIntegerParameter (100);
        limiter.prepare();
    }

    readBuffer.setSize (ring.getNumChannels(), ring.getLength());
    if (converter != nullptr && converter->getInputSamplingRate() > 0)
        ratio = (double) converter->getOutputSamplingRate() / (double) converter->getInputSamplingRate();

    const int length = ring.getLength();
    interleaved.assign ((std::size_t) std::max<double> (length, std::ceil (length * ratio)), Float2());
    // The converter may give a few frames more than the ratio for a chunk.
    converted.assign ((std::size_t) (std::ceil (length * ratio) + 64), Float2());
    integerScratch.assign (kIntegerScratchValues, 0);
    lastFlushMs = juce::Time::getMillisecondCounter();

    thread.addTimeSliceClient (this);
}

VqxThreadedWriter::~VqxThreadedWriter()
{
    active.store (false);
    thread.removeTimeSliceClient (this);
    formatWriter.reset();
}

std::int64_t VqxThreadedWriter::getBytesFreeOnVolume() const
{
    if (file == juce::File())
        return 0;
    return file.getBytesFreeOnVolume();
}

std::int64_t VqxThreadedWriter::getLostFrames() const noexcept
{
    return ring.getDroppedFrames() + limiterDropped.load (std::memory_order_relaxed);
}

int VqxThreadedWriter::useTimeSlice()
{
    if (! active.load())
        return kIdleMs;

    auto* l = listener.load (std::memory_order_acquire);
    if (file == juce::File() || ! file.existsAsFile())
    {
        if (l != nullptr)
            l->notifyOfWritingError();
        return kIdleMs;
    }

    if (getBytesFreeOnVolume() < minimumFreeStorage.load (std::memory_order_relaxed))
    {
        active.store (false);
        if (l != nullptr)
            l->notifyOfShortageInStorageCapacity();
        return kIdleMs;
    }

    if (! stopRequest.load (std::memory_order_acquire))
    {
        const int next = writeFromRing();
        maybeFlush();
        return next;
    }

    stopRequest.store (false);
    finish();
    if (failed)
        return kIdleMs;
    if ((l = listener.load (std::memory_order_acquire)) != nullptr)
        l->notifyOfAllDataFlushed();
    return kIdleMs;
}

void VqxThreadedWriter::finish()
{
    while (! failed && writeFromRing() == 0)
    {
    }
    // The limiter's last frames: their look-ahead sees silence.
    while (! failed)
    {
        const auto n = limiter.drain (converted.data(), (std::int64_t) converted.size());
        if (n <= 0 || ! writeLimited (n))
            break;
    }
    flushFile();
}

void VqxThreadedWriter::maybeFlush()
{
    if (framesWritten.load (std::memory_order_relaxed) == framesAtLastFlush)
        return;
    const auto now = juce::Time::getMillisecondCounter();
    if (now - lastFlushMs >= (juce::uint32) kFlushIntervalMs)
        flushFile();
}

void VqxThreadedWriter::flushFile()
{
    lastFlushMs = juce::Time::getMillisecondCounter();
    framesAtLastFlush = framesWritten.load (std::memory_order_relaxed);
    if (formatWriter != nullptr)
        formatWriter->flush();
    if (stream != nullptr)
        stream->flush();
}

bool VqxThreadedWriter::fillGap (int& readable)
{
    const auto* gap = ring.nextGap();
    if (gap == nullptr)
        return false;
    const int length = ring.getLength();
    const int distance = ((gap->position - ring.getReadPosition()) % length + length) % length;
    if (distance > 0)
    {
        readable = std::min (readable, distance);
        return false;
    }

    // At the gap: silence in its place, at the file's rate.
    const auto left = gap->frames - gapFramesDone;
    const auto outputFrames = (std::int64_t) std::llround ((double) left * ratio);
    const auto room = limiter.getFreeRoom();
    const auto now = std::min (outputFrames, room);
    limiter.pushSilence (now);
    if (now == outputFrames)
    {
        ring.popGap();
        gapFramesDone = 0;
    }
    else
    {
        gapFramesDone += (std::int64_t) ((double) now / ratio);
    }
    readable = 0;
    return true;
}

int VqxThreadedWriter::writeFromRing()
{
    if (failed || formatWriter == nullptr)
        return kIdleMs;

    int readable = ring.available();
    const bool filled = fillGap (readable);

    int chunk = std::min (ring.getLength() / 4, readable);
    if (chunk >= 1)
    {
        const auto room = limiter.getFreeRoom();
        if (converter != nullptr)
        {
            if (converter->calcOutputNum (chunk) > room)
                chunk = std::min (chunk, converter->calcInputNum ((int) room));
            while (chunk > 0 && converter->calcOutputNum (chunk) > room)
                --chunk;
        }
        else
        {
            chunk = (int) std::min<std::int64_t> (chunk, room);
        }
    }

    if (chunk >= 1)
    {
        ring.read (readBuffer, chunk);
        const float* left = readBuffer.getReadPointer (0);
        const float* right = readBuffer.getReadPointer (std::min (1, readBuffer.getNumChannels() - 1));
        for (int i = 0; i < chunk; ++i)
            interleaved[(std::size_t) i] = Float2 (left[i], right[i]);

        int produced = chunk;
        if (converter != nullptr)
            produced = converter->convertSpecifyingInputNum (interleaved.data(), converted.data(), chunk);
        else
            std::copy (interleaved.begin(), interleaved.begin() + chunk, converted.begin());

        if (! limiter.push (converted.data(), produced))
        {
            limiterDropped.fetch_add (produced, std::memory_order_relaxed);
            std::puts ("Compressor::COMP_BUF_OVER");
        }
    }

    if (! processLimiter())
        return kIdleMs;
    return (chunk >= 1 || filled) ? 0 : kIdleMs;
}

bool VqxThreadedWriter::processLimiter()
{
    while (! failed)
    {
        const auto m = limiter.process (converted.data(), (std::int64_t) converted.size());
        if (m <= 0)
            return true;
        if (! writeLimited (m))
            return false;
    }
    return false;
}

void VqxThreadedWriter::notifyWritingError()
{
    failed = true;
    if (auto* l = listener.load (std::memory_order_acquire))
        l->notifyOfWritingError();
}

bool VqxThreadedWriter::writeLimited (std::int64_t count)
{
    const int m = (int) count;
    float* left = readBuffer.getWritePointer (0);
    float* right = readBuffer.getWritePointer (std::min (1, readBuffer.getNumChannels() - 1));
    for (int i = 0; i < m; ++i)
    {
        left[i] = converted[(std::size_t) i].left;
        right[i] = converted[(std::size_t) i].right;
    }

    const int channels = std::clamp ((int) formatWriter->getNumChannels(), 1, 2);
    if (formatWriter->isFloatingPoint())
    {
        const float* pointers[3] = { left, right, nullptr };
        if (channels == 1)
            pointers[1] = nullptr;
        if (! formatWriter->write (reinterpret_cast<const int**> (pointers), m))
        {
            notifyWritingError();
            return false;
        }
    }
    else
    {
        const int framesPerChunk = kIntegerScratchValues / channels;
        int* lanes[2] = { integerScratch.data(), integerScratch.data() + framesPerChunk };
        for (int start = 0; start < m; start += framesPerChunk)
        {
            const int n = std::min (framesPerChunk, m - start);
            for (int i = 0; i < n; ++i)
                lanes[0][i] = toInteger (left[start + i]);
            if (channels == 2)
                for (int i = 0; i < n; ++i)
                    lanes[1][i] = toInteger (right[start + i]);
            const int* pointers[3] = { lanes[0], channels == 2 ? lanes[1] : nullptr, nullptr };
            if (! formatWriter->write (pointers, n))
            {
                notifyWritingError();
                return false;
            }
        }
    }
    framesWritten.fetch_add (m, std::memory_order_relaxed);
    return true;
}

} // namespace vqxfrm
