// Headers that nearly every translation unit of the project includes: the
// JUCE modules the whole engine is written against and the standard library.
// Precompiled once per configuration and reused by every target: as they are
// by the fuzzers, with the larger modules (ProjectHeaders.h) by the rest.
#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
