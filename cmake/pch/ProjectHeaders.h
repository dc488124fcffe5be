// The common headers plus the larger JUCE modules (devices, formats,
// processors, graphics and the component classes), for the libraries, tools
// and benchmarks. A third of the library units and half of the test units
// include them (the screens, the engine, the decks' devices and the readers),
// and each such unit parsed them anew: about 5 s of CPU under the sanitizers,
// where loading them with the rest costs a unit that does not use them under
// a second.
#pragma once

#include "CommonHeaders.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
