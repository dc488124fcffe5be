#pragma once

#include "Source/ComLib/DB/main/RelatedTracks/RelatedTrackInfo.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace db
{

using RelatedTrackCandidates = std::vector<const RelatedTrackInfo*>;

// One criterion of the related-track search: `search` narrows a list of
// candidate positions to the candidates that match the base track,
// `calculateScores` adds the criterion's points for each listed candidate
// to its score. A base track that lacks the criterion's attribute leaves
// both untouched (and they answer true). A failed precondition (list sizes,
// settings out of range) is logged as the criterion's file and the
// operation's name, and leaves everything untouched with false.
//
// Threads: one search runs on one thread; a criterion holds nothing but its
// settings.
class SearchAndScores
{
public:
    virtual ~SearchAndScores() = default;

    // `keyCode`: the base key code given by the caller; only the key
    // criterion reads it.
    virtual bool search (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                         std::vector<std::int32_t>& indexes, const std::uint16_t* keyCode) = 0;

    // `scores`: one entry per candidate.
    virtual bool calculateScores (const RelatedTrackInfo& base, const RelatedTrackCandidates& candidates,
                                  const std::vector<std::int32_t>& indexes, std::vector<std::int32_t>& scores) = 0;

    // A criterion's test and points, made from the base track for one call.
    class CheckAlgorithm
    {
    public:
        virtual ~CheckAlgorithm() = default;
        virtual bool check (const RelatedTrackInfo& candidate) const = 0;
        virtual std::int32_t score (const RelatedTrackInfo& candidate) const = 0;
    };

    // An algorithm made of a test and a points function.
    template <typename Check, typename Score>
    class FunctionAlgorithm : public CheckAlgorithm
    {
    public:
        FunctionAlgorithm (Check c, Score s) : checkFunction (std::move (c)), scoreFunction (std::move (s)) {}
        bool check (const RelatedTrackInfo& candidate) const override { return checkFunction (candidate); }
        std::int32_t score (const RelatedTrackInfo& candidate) const override { return scoreFunction (candidate); }

    private:
        Check checkFunction;
        Score scoreFunction;
    };

    // Removes every position whose candidate fails the check, keeping the
    // order of the rest; invalid positions are logged and stay.
    static void executeSearch (const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes,
                               const CheckAlgorithm& algorithm);
    // Adds each listed candidate's points to its score; invalid positions
    // are logged and skipped.
    static void executeScoreCalculation (const RelatedTrackCandidates& candidates, const std::vector<std::int32_t>& indexes,
                                         std::vector<std::int32_t>& scores, const CheckAlgorithm& algorithm);

    // A position into the candidates that names a record.
    static bool isValidPosition (const RelatedTrackCandidates& candidates, std::int32_t position) noexcept
    {
        return position >= 0 && (std::size_t) position < candidates.size() && candidates[(std::size_t) position] != nullptr;
    }

protected:
    // The preconditions of search and calculateScores: the lists' sizes and
    // the criterion's settings. A failure is reported as `sourceFile` (the
    // criterion's own) and the operation's name.
    static bool searchPreconditions (const char* sourceFile, const RelatedTrackCandidates& candidates,
                                     const std::vector<std::int32_t>& indexes, bool settingsValid = true);
    static bool scorePreconditions (const char* sourceFile, const RelatedTrackCandidates& candidates,
                                    const std::vector<std::int32_t>& indexes, const std::vector<std::int32_t>& scores,
                                    bool settingsValid = true);

    // executeSearch with a test alone; executeScoreCalculation with points
    // alone.
    template <typename Check>
    static void keepMatching (const RelatedTrackCandidates& candidates, std::vector<std::int32_t>& indexes, Check check)
    {
        executeSearch (candidates, indexes, FunctionAlgorithm (std::move (check), [] (const RelatedTrackInfo&) { return 0; }));
    }
    template <typename Score>
    static void addPoints (const RelatedTrackCandidates& candidates, const std::vector<std::int32_t>& indexes,
                           std::vector<std::int32_t>& scores, Score score)
    {
        executeScoreCalculation (candidates, indexes, scores,
                                 FunctionAlgorithm ([] (const RelatedTrackInfo&) { return false; }, std::move (score)));
    }

    // Whether the base attribute counts as absent: for recordings, files,
    // demo and streaming tracks an empty name; for music-library tracks an
    // attribute without kind or id; other sources always have it.
    static bool isAttributeAbsent (const RelatedInfo& baseAttribute) noexcept;

    // Music-library attributes with the same id, or names equal under the
    // library's collation (two empty names are equal).
    static bool identityOrNameMatch (const RelatedInfo& candidate, const RelatedInfo& base);
};

} // namespace db
