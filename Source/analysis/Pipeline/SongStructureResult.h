#pragma once

// The song-structure result is made by the phrase analysis.
#include "Source/analysis/Phrase/SongStructureResult.h"
