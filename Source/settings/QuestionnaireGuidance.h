#pragma once

#include <functional>

namespace settings
{

// The questionnaire guidance's turn on the deck screen: the deck screen
// offers it on its track loads, the information view (a screen above the
// deck screen) shows it. Until it was shown once in a run, offer() asks the
// presenter, which shows the guidance when it is due and says so; after
// that, offers do nothing. Installing a presenter starts a run again.
//
// Threads: the main thread only.
struct QuestionnaireGuidance
{
    // True when the guidance was due and is now shown.
    using Presenter = std::function<bool()>;

    static void setPresenter (Presenter presenter);
    static void offer();
};

} // namespace settings
