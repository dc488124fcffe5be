#pragma once

#include "Source/Platform/UI/View.h"

#include <array>
#include <cstdint>

namespace waveform
{

// Holds an overview's position values (transparent, draws nothing; its
// width bounds the needle search). Entry 14 of the positions is the play
// position, entry 15 the bar.
//
// Threads: the main thread only.
class WaveLoudPosView : public ui::View
{
public:
    static constexpr int kPositions = 16;

    explicit WaveLoudPosView (ui::Rect frame = {}) : ui::View (frame) { m_pos.fill (-1); }

    // Copies `num` positions (or sets `num` entries to -1 without an array),
    // then stores the play position and bar from entries 14 and 15.
    void onLoudPos (const std::int32_t* positions, int num, bool remain, int fps, int len)
    {
        for (int i = 0; i < std::min (num, kPositions); ++i)
            m_pos[(std::size_t) i] = positions != nullptr ? positions[i] : -1;
        onLoudPlayPos (m_pos[14], m_pos[15], remain, fps, len);
    }
    void onLoudPlayPos (std::int32_t position, std::int32_t bar, bool remain, int fps, int len)
    {
        m_pos[14] = position;
        m_pos[15] = bar;
        m_remain = remain;
        m_samplerate = fps;
        m_length = len;
    }
    void setTimeRemain (bool remain) { m_timeRemain = remain; }

    // Clears the cue, hot-cue and loop values.
    void resetMarkers()
    {
        cue = -1;
        hotCue.fill (-1);
        loopIn = loopOut = -1;
        loopActive = false;
    }

    juce::String typeName() const override { return "WaveLoudPosView"; }

    std::array<std::int32_t, kPositions> m_pos {};
    bool m_remain = false;
    std::int32_t m_samplerate = 0;
    std::int32_t m_length = 0;
    bool m_timeRemain = false;
    std::int32_t cue = -1;
    std::array<std::int32_t, 4> hotCue { -1, -1, -1, -1 };
    std::int32_t loopIn = -1, loopOut = -1;
    bool loopActive = false;
};

} // namespace waveform
