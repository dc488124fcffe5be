#pragma once

#include "TimecodeReader.h"

#include <vector>

namespace vqxfrm
{

// Turns the amplitude measured at each left-channel crossing of one peak
// polarity into a bit and reads the bits into positions. Three rules:
// against a running average (PositionDetectX), against a weighted mean of
// the neighbouring peaks (PositionDetectPeakAverage, which answers `after`
// crossings late and shifts its positions to make up), and from the level
// change between successive cycles (PositionDetectLevelDiff).
//
// Threads: the decoder's audio thread; built and given their side's info
// on the message thread or between blocks.
class PositionDetect
{
public:
    struct Result
    {
        bool found = false;
        std::int32_t position = TimecodeReader::kNotFound;
    };

    virtual ~PositionDetect() = default;

    virtual void reset() noexcept { reader.restart(); }
    virtual void setTimecodeInfo (const TimecodeInfo* info) noexcept;
    virtual void setExtraValidCountNeeded (int count) noexcept;
    virtual Result detect (bool forward, float amplitude) noexcept = 0;

    float getLastValue() const noexcept { return lastValue; }
    const TimecodeInfo* getTimecodeInfo() const noexcept { return reader.info; }

protected:
    static float usableAmplitude (float amplitude) noexcept;
    Result answer (bool bit, bool forward, int shift) noexcept;

    TimecodeReader reader;
    float lastValue = 0.0f;
};

class PositionDetectX : public PositionDetect
{
public:
    Result detect (bool forward, float amplitude) noexcept override;

private:
    float average = 0.0f;
};

class PositionDetectPeakAverage : public PositionDetect
{
public:
    PositionDetectPeakAverage (int before, int after, bool weighted);
    Result detect (bool forward, float amplitude) noexcept override;

private:
    const int before, after;
    const bool weighted;
    const int ringSize;
    std::vector<float> ring;
    int writeIndex = 0;
};

class PositionDetectLevelDiff : public PositionDetect
{
public:
    void setTimecodeInfo (const TimecodeInfo* info) noexcept override;
    Result detect (bool forward, float amplitude) noexcept override;

private:
    double levelStep = 0.0;
    double fraction = 0.4;
    double previousLevel = -100.0;
    bool previousBit = false;
};

} // namespace vqxfrm
