/*
 * Connects a recordings list to its browser page. The constructor builds the list view and hands
 * it to the base class, which is what lets recordingView() cast contentsView() back without a
 * check. From then on the list's editing state picks the bar buttons, and library changes and
 * share notifications become calls on the list.
 */
#include "RecordingViewController.h"

namespace browser
{
namespace
{
constexpr int kRecordingPageTable = 5;
} // namespace

RecordingViewController::RecordingViewController() : PageBaseViewController (std::make_shared<RecordingView>())
{
    title = RecordingView::kTitle;
    recordingView().tableType = kRecordingPageTable;
}

RecordingViewController::~RecordingViewController()
{
    // The observer's callback captures `this`, so it is removed before the rest of the teardown.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
    if (recordingView().editing())
        recordingView().endEdit();
}

void RecordingViewController::viewDidLoad()
{
    PageBaseViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver (this, "BrowseNotificationShareFunc", nullptr,
                                                               [this] (const platform::Notification& n) { notificationShareFunc (n); });
}

std::vector<std::shared_ptr<ui::View>> RecordingViewController::navigationRightButtonItems()
{
    if (recordingView().editing())
        return { createDoneButtonItem(), createCancelButtonItem(), createPopHintButtonItem() };
    return { createCloseButtonItem(), createEditButtonItem(), createPopHintButtonItem() };
}

void RecordingViewController::execUpdateMainDB (const platform::Notification& n)
{
    PageBaseViewController::execUpdateMainDB (n);
    recordingView().load();
}

void RecordingViewController::notificationShareFunc (const platform::Notification& n)
{
    execCancel();
    // The payload is section, then row: [0, 3] asks for row 3 of section 0. Another length or type
    // is ignored.
    const auto* path = n.userInfo["indexPath"].getArray();
    if (path != nullptr && path->size() == 2)
        recordingView().willShowShareController ({ (int) (*path)[0], (int) (*path)[1] });
}

} // namespace browser
