#pragma once

// The progress sink lives with the streaming services that report to it.
#include "Source/Common/Streaming/StreamingProgressInterface.h"
