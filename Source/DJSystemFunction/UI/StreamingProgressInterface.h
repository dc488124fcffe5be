#pragma once

// The progress sink lives with the streaming services that report to it.
#include "Source/streaming/StreamingProgressInterface.h"
