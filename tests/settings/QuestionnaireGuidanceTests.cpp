// The questionnaire guidance's turn: offers ask the presenter until it
// showed the guidance once; a new presenter starts a run again.

#include "Source/settings/QuestionnaireGuidance.h"

#include <gtest/gtest.h>

TEST (QuestionnaireGuidance, OffersAskUntilItWasShownOnce)
{
    using settings::QuestionnaireGuidance;
    QuestionnaireGuidance::offer(); // no presenter: nothing
    int asked = 0;
    bool due = false;
    QuestionnaireGuidance::setPresenter ([&] {
        ++asked;
        return due;
    });
    QuestionnaireGuidance::offer();
    QuestionnaireGuidance::offer();
    EXPECT_EQ (asked, 2); // not due yet: asked at every load
    due = true;
    QuestionnaireGuidance::offer();
    QuestionnaireGuidance::offer();
    EXPECT_EQ (asked, 3); // shown: never again in this run
    QuestionnaireGuidance::setPresenter ([&] {
        ++asked;
        return true;
    });
    QuestionnaireGuidance::offer();
    EXPECT_EQ (asked, 4);
    QuestionnaireGuidance::setPresenter (nullptr);
    QuestionnaireGuidance::offer();
    EXPECT_EQ (asked, 4);
}
