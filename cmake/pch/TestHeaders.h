// The common headers plus the test framework, for the test executables.
//
// The test precompiled header also carries the larger JUCE modules (devices,
// formats, processors, graphics and the component classes) that the common
// one leaves out: half of the test units include them, through the screens,
// the engine or the test kit's headless screens, and each of those units then
// parses them (about 5 s of CPU under the sanitizers) where loading them with
// the rest costs a unit that does not use them under 1 s.
#pragma once

#include "CommonHeaders.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
