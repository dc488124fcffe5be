#pragma once

#include "Source/analysis/Files/AnalysisArrays.h"

#include <cstdint>

// First phrase codes of the sections of a phrase list from their levels:
// 10 the opening (and quiet sections that continue it), 30 sections leading
// into a strong one or rising, 40 sections whose level jumps up and stays
// high, 50 sections after a strong one or falling, 60 the last section.
// bounds are the 1-based start beats; levelP and levelQ one level per
// section (zeros in levelP become 0.003 in place); beatR and beatS per-beat
// series (beat k is element k - 1; beatR is only read through a copy).
// fewSwings is 0 when the section levels swing strongly more than twice.
// False when an input has no storage or memory runs out.
//
// Threads: any analysis worker thread; no state is kept.
bool labelSections (const AnalysisIntArray& bounds, AnalysisDoubleArray& levelP, const AnalysisDoubleArray& levelQ,
                    const AnalysisDoubleArray& beatR, const AnalysisDoubleArray& beatS, AnalysisIntArray& codes,
                    std::int32_t& fewSwings) noexcept;
