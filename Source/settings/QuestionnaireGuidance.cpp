/*
 * Keeps one presenter and a flag in a function-local static; offer calls the presenter until it
 * returns true, and setPresenter replaces both together.
 */
#include "QuestionnaireGuidance.h"

namespace settings
{
namespace
{
struct Slot
{
    QuestionnaireGuidance::Presenter presenter;
    bool shown = false;
};

Slot& slot()
{
    static Slot s;
    return s;
}
} // namespace

void QuestionnaireGuidance::setPresenter (Presenter presenter)
{
    slot() = { std::move (presenter), false };
}

void QuestionnaireGuidance::offer()
{
    auto& s = slot();
    if (! s.shown && s.presenter)
        s.shown = s.presenter();
}

} // namespace settings
