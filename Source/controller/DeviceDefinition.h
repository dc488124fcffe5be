#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace djplay
{

// One of the maker's audio interfaces as the audio system names it (a
// controller's own sound card, a mixer, a player, an all-in-one system or a
// driver), with the constants the controller definitions carry for it.
// Only `name` and flags 4 to 7 are read: the UI manager's output layout
// takes the first record whose name is the same model as the output device
// (flag 4: the master off the headphone bus; 5: the master volume active;
// 6: the cue level halved; 7: the headphone mix kept). The other fields are
// carried as data.
struct DeviceDefinition
{
    const char* name;
    int deviceClass; // 1 controller or all-in-one system, 0 mixer, 2 player
    int code2, code3;
    std::array<std::uint8_t, 9> flags; // flag 1 to flag 9

    struct FirstGroup
    {
        std::uint8_t flag;
        int index1, index2; // -1: none
    } firstGroup;
    struct SecondGroup
    {
        std::uint8_t flag;
        int index1, index2, index3, index4; // -1: none
    } secondGroup;
    std::array<int, 4> further;

    // Flag n (1 to 9) is set.
    bool flag (int n) const noexcept { return n >= 1 && n <= 9 && flags[(std::size_t) (n - 1)] != 0; }
};

constexpr int kNumDeviceDefinitions = 36;

// The 36 records, in the order they are searched. Built during static
// initialisation, never changed.
extern const DeviceDefinition deviceDefinitions[kNumDeviceDefinitions];

} // namespace djplay
