#pragma once

#include "PageBaseViewController.h"
#include "RecordingView.h"

namespace browser
{

// The REC LIST tab's page: a RecordingView titled "REC LIST". Its bar:
// Done and Cancel while editing, else Close and Edit; always the help. A
// library change reloads the list; a share request ends any edit by Cancel
// and opens the share menu; a page that goes while editing commits it.
//
// Threads: the main thread.
class RecordingViewController : public PageBaseViewController
{
public:
    RecordingViewController();
    ~RecordingViewController() override;

    RecordingView& recordingView() const { return static_cast<RecordingView&> (*contentsView()); }
    std::vector<std::shared_ptr<ui::View>> navigationRightButtonItems() override;
    void execUpdateMainDB (const platform::Notification& n) override;
    void notificationShareFunc (const platform::Notification& n);

protected:
    void viewDidLoad() override;
};

} // namespace browser
