#pragma once

// The beat-grid entry belongs to the analysis files, which store it.
#include "Source/analysis/Files/sBeatInfo.h"
