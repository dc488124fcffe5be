#pragma once

#include "PageBaseViewController.h"
#include "TaglistView.h"

namespace browser
{

// One tag list's page: its content view is a TaglistView. Its bar shows
// close, edit and help (done, cancel and help while editing); the add
// action of the list ends an edit and fills the list from the tabs. A
// change of the list's entries reloads it, a changed library row reloads
// that track's rows; a page that goes while editing commits the edit.
//
// Threads: the main thread.
class TaglistViewController : public PageBaseViewController, private TaglistViewDelegate
{
public:
    // The page of `info`'s list; in add-to-this-list mode it only confirms
    // adding `track` (at `filePath`) to it.
    explicit TaglistViewController (db::TaglistInfoContainer info, bool addTrackMode = false, const AudioID& track = { 1, 0, 1 },
                                    const juce::String& filePath = {});
    ~TaglistViewController() override;

    TaglistView& taglistView() const { return static_cast<TaglistView&> (*contentsView()); }
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;
    void execUpdateTagListDB (const platform::Notification& n) override;
    void execUpdateMainDB (const platform::Notification& n) override;

protected:
    void viewDidLoad() override;

private:
    void onAddTrack (std::int64_t taglistID) override;
};

} // namespace browser
