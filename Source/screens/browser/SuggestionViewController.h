#pragma once

#include "PageBaseViewController.h"
#include "SuggestionView.h"

namespace browser
{

// The SUGGESTION page: it keeps the target deck and passes it, the decks'
// times and the controller's connection to its SuggestionView; a changed
// library row reloads its rows and refreshes the manager's candidate, and
// a finished tempo search builds the list with that service's results, a
// finished build of the related tracks builds it again.
//
// Threads: the main thread; the search's and the build's notifications are
// heard on their posting threads and move there.
class SuggestionViewController : public PageBaseViewController
{
public:
    SuggestionViewController() : PageBaseViewController (std::make_shared<SuggestionView>()) {}
    ~SuggestionViewController() override;

    SuggestionView& suggestionView() const { return static_cast<SuggestionView&> (*contentsView()); }

    int deckNumber() const { return deck; }
    void setDeckNumber (int number);
    void setRemainTime (std::int64_t remainMs, int deckNo) { suggestionView().setRemainTime (remainMs, deckNo); }
    void onTikoConnected (bool connected) { suggestionView().onTikoConnected (connected); }

    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;
    void execUpdateMainDB (const platform::Notification& n) override;
    void onSuggestionTrackUpdated (const platform::Notification& n) override;

protected:
    void viewDidLoad() override;

private:
    int deck = 1;
};

} // namespace browser
