#pragma once

#include "ShareFileUploadSns.h"

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/TextField.h"
#include "Source/screens/shell/ShareArtwork.h"

namespace share
{

// The upload page of one service (the view's tag: 0 Mixcloud, 1
// SoundCloud), pushed by the share menu: the title and artwork of the
// upload, the upload button that runs the upload flow, and after
// "upload_done" a done state with a button that shares the new address. The
// address is stored in the library row of the recording the upload carried.
//
// Threads: the main thread only.
class ShareEditViewController : public ui::ViewController, public shell::ShareArtworkDelegate
{
public:
    ShareEditViewController();
    ~ShareEditViewController() override;

    // Makes the upload flow of each press (tests give flows over their own
    // services); unset: the system's.
    static std::function<std::shared_ptr<ShareFileUploadSns>()> flowFactory;

    void chageArtWork();
    void setArtWorkImage (const ui::Image& image) override;
    void editTitle();
    void closeThisView();
    void upload();
    void shareLink();
    void hiddenUploadingAlert();

    // Whether typed text may enter the title: not when it holds any of
    // / ? * : | < > . nor when it is exactly one backslash or double quote.
    static bool acceptsReplacement (const juce::String& replacement);
    // The picked image letter-boxed on black in 300 × 300.
    static ui::Image letterBoxed (const ui::Image& picked);

    bool isDone() const { return done; }
    const juce::String& uploadedUrl() const { return strUrl; }
    ShareFileUploadSns* uploadFlow() const { return shareFileUploadSns.get(); }

    void viewWillLayoutSubviews();
    // Each appearance: the editing state, the bar's title and the title.
    void willAppear();

    std::shared_ptr<ui::ImageView> artwrok, cameraIcon;
    std::shared_ptr<ui::Button> btn_change_artwrok, btn_edit, btn_cancel, btn_upload, btn_share;
    std::shared_ptr<ui::TextField> editor;
    std::shared_ptr<ui::View> lineView;
    std::shared_ptr<ui::Label> lbl_doneText;

    juce::String preEditTitle;
    std::weak_ptr<ui::NavigationController> navigationHolder;

protected:
    std::shared_ptr<ui::View> loadView() override;
    void viewDidLoad() override;

private:
    void upload_done (const juce::NamedValueSet& info);
    void setDoneState (bool isDoneState);
    void settleTitle();

    std::shared_ptr<ShareFileUploadSns> shareFileUploadSns;
    juce::String strUrl;
    bool done = false;
};

} // namespace share
