#pragma once

#include "AnalysisRequest.h"

namespace vqxfrm
{

// The request for a track's analysed data: five item groups and a value whose
// meanings belong to the analysis manager. The asking side fills them; the
// third group is the beat grid, the fourth the gain.
class AnalyzedDataRequest : public AnalysisRequest
{
public:
    struct ItemGroup
    {
        bool wanted = true;
        bool immediate = false;
        std::int32_t level = 2;
    };

    static constexpr int kGroupCount = 5;
    static constexpr int kBeatGridGroup = 2;
    static constexpr int kGainGroup = 3;
    static constexpr std::int32_t kDefaultValue = 200;
    // The identity kind of tracks the manager is never asked to analyse.
    static constexpr std::int32_t kKindWithoutAnalysis = 2;

    ~AnalyzedDataRequest() override = default;

    // Stored data is delivered by the manager (state 2). Otherwise, when any
    // group wants its item at once, a complete record without objects goes
    // to the listener first (its gain flag: the gain group's immediate flag),
    // so the listener need not wait; then a new request asks the manager to
    // analyse the track (state 1), unless the track is of the kind never
    // analysed. Nothing without a live manager.
    void execute (IAudioAnalysisManager* manager, void* argument) override;
    void notify (const AudioAnalyzedData& result) override;

    ItemGroup groups[kGroupCount];
    std::int32_t value = kDefaultValue;
};

} // namespace vqxfrm
