#pragma once

#include <cstdint>
#include <string>

namespace vqxfrm
{

// What the timecode decoder reads of one record side: the carrier, the
// position code (a maximal-length shift-register sequence of `wordLength`
// bits with feedback `taps`) and the table that turns a word into the
// position of its lowest bit. Read-only once built.
struct TimecodeInfo
{
    double carrierFrequency = 1000.0;  // cycles per second at nominal speed
    double cyclePeriod = 0.001;        // seconds, 1 / carrierFrequency
    std::int32_t wordLength = 0;       // bits
    std::uint32_t taps = 0;            // feedback bit mask; bit 0 must be set
    double levelStep = 0.0;            // dB between a 1 cycle and a 0 cycle
    const std::int32_t* positionTable = nullptr; // 2^wordLength entries, -1 off the side
};

// One side of a timecode record. Positions are carrier cycles from the
// start of the side's code. Message thread builds it; the audio thread reads.
class TimecodeSide
{
public:
    virtual ~TimecodeSide() = default;

    virtual std::string getName() const = 0;
    // The first seconds of the side, where a dropped needle sends the deck
    // to its start.
    virtual bool isHeadZone (int position) const = 0;
    // The last seconds of the side, where the deck is handed back.
    virtual bool isEndZone (int position) const = 0;
    virtual double getSecondsAt (int position, int unused = 0) const = 0;
    // The position at which the side's time is 0.
    virtual int getLeadIn() const = 0;
    // Platter angle of a position, 0..360 degrees.
    virtual double getAngleAt (int position) const = 0;
    virtual int getRevolutionAt (int position) const = 0;
    // Degrees travelled from `from` to `to` in the given direction, 0..360.
    virtual double getAngularDistance (bool forward, double from, double to) const = 0;
    // Carrier cycles at nominal speed in milliseconds.
    virtual double cyclesToMs (double cycles) const = 0;
    virtual double angleToMs (double degrees, double revolutionsPerMinute) const = 0;
    virtual const TimecodeInfo& getTimecodeInfo() const = 0;

    std::int32_t sideIdentity = 0;
};

// A timecode record: its sides, one of which is current. The audio thread
// selects sides (side detection); nothing else changes after construction.
class TimecodeFormat
{
public:
    virtual ~TimecodeFormat() = default;

    virtual TimecodeSide* getCurrentSide() = 0;
    virtual std::string getName() const = 0;
    virtual int getNumSides() const = 0;
    // Whether positions are told apart by platter angle only.
    virtual bool isAngular() const = 0;
    virtual void selectSide (int index) = 0;
    virtual TimecodeSide* getSide (int index) = 0;

    std::int32_t formatIdentity = 0;
};

} // namespace vqxfrm
