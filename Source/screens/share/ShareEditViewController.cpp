/*
 * Takes the user from a title and artwork, through an upload, to a link that can be shared. The
 * view's tag picks the service: willAppear titles the page by it, and upload and shareLink pass it
 * on. Each press of the upload button makes a flow, loads it with the recording, title and
 * artwork, and either starts it or has it sign in first. The result comes back as a kUploadDone
 * notification rather than a return value; upload_done then stores the address and setDoneState
 * swaps the editing controls for the share button.
 */
#include "ShareEditViewController.h"

#include "ShareImages.h"
#include "ShareRootView.h"

#include "ShareBetweenApps.h"
#include "ShareLibrary.h"
#include "ShareMainViewController.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/ImagePicker/ImagePickerController.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/Texts.h"

namespace share
{

std::function<std::shared_ptr<ShareFileUploadSns>()> ShareEditViewController::flowFactory;

namespace
{
constexpr double kArtworkSide = 300.0;

std::shared_ptr<ui::Button> pageButton (const juce::String& title, const juce::String& identifier, std::function<void()> action)
{
    auto button = std::make_shared<ui::Button>();
    button->identifier = identifier;
    button->setTitle (title);
    button->setTitleColour (juce::Colour (112, 112, 112));
    button->setFont (juce::Font ("Helvetica Neue", 12.0f, juce::Font::plain));
    button->setBackgroundColour (juce::Colour (34, 34, 38));
    button->borderWidth = 1.0;
    button->borderColour = juce::Colour (46, 46, 50);
    button->cornerRadius = 4.0;
    // The action is copied into the handler, so it lives as long as the button's target does.
    button->addTarget (ui::Control::touchUpInside, [action] (ui::Control&, ui::Control::Event) { action(); });
    return button;
}
} // namespace

ShareEditViewController::ShareEditViewController() = default;

ShareEditViewController::~ShareEditViewController()
{
    // The observer added in viewDidLoad captures this page by raw pointer, so it has to be gone
    // before the page is.
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

std::shared_ptr<ui::View> ShareEditViewController::loadView()
{
    return std::make_shared<ShareRootView<ShareEditViewController>> (*this, "ShareEditView");
}

void ShareEditViewController::viewDidLoad()
{
    ShareImages::registerAll();
    auto* root = getView();
    root->setBackgroundColour (juce::Colours::black);

    artwrok = std::make_shared<ui::ImageView>();
    artwrok->identifier = "ShareArtwork";
    artwrok->image = ui::Image::named ("ICON_Qamo_300x300");
    artwrok->borderWidth = 2.0;
    artwrok->borderColour = juce::Colour (71, 71, 71);
    artwrok->mode = ui::ImageView::Mode::aspectFit;
    artwrok->clipsToBounds = true;
    cameraIcon = std::make_shared<ui::ImageView>();
    cameraIcon->image = ui::Image::named ("icon_brws_camera_light");
    artwrok->addSubview (cameraIcon);
    btn_change_artwrok = std::make_shared<ui::Button>();
    btn_change_artwrok->identifier = "ShareChangeArtwork";
    btn_change_artwrok->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { chageArtWork(); });

    editor = std::make_shared<ui::TextField>();
    editor->identifier = "ShareTitle";
    // The field does not take touches until editTitle() switches it on, so the title changes only
    // after the edit button is pressed.
    editor->userInteractionEnabled = false;
    editor->font = juce::Font ("Helvetica Neue", 16.0f, juce::Font::plain);
    editor->textColour = juce::Colour (230, 230, 230);
    editor->shouldChangeCharacters = [] (const juce::String& replacement) { return acceptsReplacement (replacement); };
    // Ending the edit with the return key and losing focus both settle the title. Should both
    // events arrive for one edit, the second changes nothing, because settleTitle() gives the same
    // result when repeated.
    editor->addTarget (ui::Control::editingDidEndOnExit, [this] (ui::Control&, ui::Control::Event) { settleTitle(); });
    editor->addTarget (ui::Control::editingDidEnd, [this] (ui::Control&, ui::Control::Event) { settleTitle(); });
    lineView = std::make_shared<ui::View>();
    lineView->setBackgroundColour (juce::Colour (93, 93, 93));

    btn_edit = std::make_shared<ui::Button>();
    btn_edit->identifier = "ShareEditTitle";
    btn_edit->setImage (ui::Image::named ("icon_brws_edit"));
    btn_edit->borderWidth = 1.0;
    btn_edit->borderColour = juce::Colour (46, 46, 50);
    btn_edit->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { editTitle(); });

    lbl_doneText = std::make_shared<ui::Label>();
    lbl_doneText->setJustification (juce::Justification::centred);
    lbl_doneText->setTextColour (juce::Colour (230, 230, 230));
    lbl_doneText->setFont (juce::Font ("Helvetica Neue", 16.0f, juce::Font::plain));
    lbl_doneText->setText (shell::Texts::get ("Rec_UploadComplete"));

    btn_cancel = pageButton (shell::Texts::get ("CommonButtunCancel"), "ShareEditCancel", [this] { closeThisView(); });
    btn_upload = pageButton (shell::Texts::get ("Rec_Upload"), "ShareUpload", [this] { upload(); });
    btn_share = pageButton (shell::Texts::get ("Rec_ShareLink"), "ShareEditLink", [this] { shareLink(); });

    // The order matters for btn_change_artwrok: it gets the same frame as the artwork and is added
    // after it, so it lies on top and receives the press.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>> { artwrok, btn_change_artwrok, editor, lineView, btn_edit,
                                                                             lbl_doneText, btn_cancel, btn_upload, btn_share })
        root->addSubview (v);

    // The flow posts with no sender, so upload_done relies on the info alone to know which
    // recording and service the address belongs to.
    platform::NotificationCenter::defaultCenter().addObserver (
        this, ShareFileUploadSns::kUploadDone, nullptr, [this] (const platform::Notification& n) { upload_done (n.userInfo); });
}

void ShareEditViewController::willAppear()
{
    // Called for its effect: the lines below use controls that exist only once viewDidLoad has
    // run.
    view();
    setDoneState (false);
    const auto tag = getView()->tag;
    ViewController::title = tag == 0 ? shell::Texts::get ("Rec_UploadMixcloud")
                          : tag == 1 ? shell::Texts::get ("Rec_UploadSoundCloud")
                                     : juce::String();
    // On a first appearance the field is still empty, so this fills it from preEditTitle, which
    // therefore has to be set before the page appears.
    settleTitle();
}

// Switches between editing and done by hiding one set of controls and showing the other.
// btn_cancel is in neither set: it closes the page in both states and only its caption changes.
void ShareEditViewController::setDoneState (bool isDoneState)
{
    done = isDoneState;
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>> { artwrok, btn_change_artwrok, editor, lineView, btn_edit, btn_upload })
        v->setHidden (isDoneState);
    lbl_doneText->setHidden (! isDoneState);
    btn_share->setHidden (! isDoneState);
    btn_cancel->setTitle (shell::Texts::get (isDoneState ? "CommonButtunDone" : "CommonButtunCancel"));
}

// Keeps the title from ending up empty. Text in the field becomes the remembered title; an empty
// field gets the remembered one back. After "Set 1" is settled, clearing the field and leaving it
// restores "Set 1".
void ShareEditViewController::settleTitle()
{
    if (editor->getText().isNotEmpty())
        preEditTitle = editor->getText();
    else
        editor->setText (preEditTitle);
}

bool ShareEditViewController::acceptsReplacement (const juce::String& replacement)
{
    // Only the piece being inserted is judged, and it is refused whole: pasting "AC/DC" enters
    // nothing. An empty replacement passes both tests.
    if (replacement.containsAnyOf ("/?*:|<>."))
        return false;
    return replacement != "\\" && replacement != "\"";
}

ui::Image ShareEditViewController::letterBoxed (const ui::Image& picked)
{
    juce::Image boxed (juce::Image::ARGB, (int) kArtworkSide, (int) kArtworkSide, true);
    juce::Graphics g (boxed);
    g.fillAll (juce::Colours::black);
    const auto size = picked.size();
    // An image without a size leaves the square plain black, and the test keeps the division below
    // from having a zero divisor.
    if (size.width > 0 && size.height > 0)
    {
        // The longer side is fitted to 300 and the other keeps its proportion. A 600 × 400 picture
        // has s = 0.5 and is drawn 300 × 200 at (0, 50); a 100 × 50 one is enlarged by 3 to 300 ×
        // 150 at (0, 75).
        const double s = kArtworkSide / std::max (size.width, size.height);
        const double w = s * size.width, h = s * size.height;
        picked.drawIn (g, { kArtworkSide / 2 - w / 2, kArtworkSide / 2 - h / 2, w, h });
    }
    return ui::Image (boxed, 1.0);
}

void ShareEditViewController::chageArtWork()
{
    // The desktop's picker is a file chooser over the user's own files: no
    // photo-library permission exists to be refused, so the permission
    // alert that leads to the platform's settings has no case here.
    auto picker = shell::ShareArtwork::create();
    // The delegate is set before the picker is shown; the chosen picture arrives in
    // setArtWorkImage().
    picker->delegate = this;
    picker->showUIImagePicker (platform::ImagePickerSourceType::photoLibrary, *this);
}

void ShareEditViewController::setArtWorkImage (const ui::Image& image)
{
    // The boxed picture replaces the one on show, and upload() reads it from there, so the service
    // receives what the page displays.
    artwrok->image = letterBoxed (image);
    artwrok->setNeedsDisplay();
}

void ShareEditViewController::editTitle()
{
    editor->userInteractionEnabled = true;
    editor->beginEditing();
}

void ShareEditViewController::closeThisView()
{
    // The holder is weak: once the navigation controller is gone, closing does nothing.
    if (auto nav = navigationHolder.lock())
        nav->popViewController (true);
}

// The recording is the one the share menu currently holds, or a default AudioID when no menu
// exists. Title and artwork are taken as they stand at the press, so later edits do not reach an
// upload already handed over.
void ShareEditViewController::upload()
{
    const auto menu = ShareMainViewController::existingInstance();
    const AudioID recording = menu != nullptr ? menu->audioID() : AudioID {};
    // This lets go of the flow of an earlier press. If nothing else holds that flow, its
    // destructor cancels its upload and waits for its threads.
    shareFileUploadSns = flowFactory ? flowFactory() : std::make_shared<ShareFileUploadSns>();
    // shared_from_this() needs the page to be owned by a shared_ptr. The flow receives the page as
    // a weak_ptr, so page and flow do not keep each other alive.
    shareFileUploadSns->storeParentViewController (std::static_pointer_cast<ui::ViewController> (shared_from_this()), recording,
                                                   ShareLibrary::recordingFile (recording), editor->getText(), artwrok->image);
    const auto target = getView()->tag;
    if (shareFileUploadSns->isAuthenticated (target))
        shareFileUploadSns->uploadStartDialog (target);
    else
        shareFileUploadSns->doAuthenticate (target);
}

void ShareEditViewController::upload_done (const juce::NamedValueSet& info)
{
    strUrl = info["updatedURL"].toString();
    setDoneState (true);
    // The row is identified by what the notification carries, not by the menu's current recording,
    // which may have changed during the upload. The info holds only the type and the 64-bit id;
    // kind is filled in here.
    AudioID uploaded;
    uploaded.audioType = (std::int32_t) (int) info["audioType"];
    uploaded.uniqueId = (std::int64_t) (juce::int64) info["uniqueId"];
    uploaded.kind = 1;
    ShareLibrary::storeUploadedAddress (uploaded, (int) info["sns"], strUrl);
    // The refresh follows the store, so the menu is redrawn when the new address has already been
    // handed to the library.
    if (auto* menu = ShareMainViewController::existingInstance())
        menu->refreshView();
}

void ShareEditViewController::shareLink()
{
    ShareBetweenApps::linkShareBetweenApps (getView()->tag, strUrl, *this);
}

void ShareEditViewController::hiddenUploadingAlert()
{
    // There is no flow until the upload button has been pressed for the first time.
    if (shareFileUploadSns != nullptr)
        shareFileUploadSns->hiddenUploadingAlert();
}

void ShareEditViewController::viewWillLayoutSubviews()
{
    const auto place = [] (ui::View& v, double x, double y, double w, double h)
    { v.setFrame (shell::SizeCompatibility::RectMake (x, y, w, h)); };
    place (*artwrok, 108, 95, 150, 150);
    const auto side = artwrok->width();
    // The icon is a subview of the artwork, so its frame is relative to it and scales with its
    // side. Since 110 + 40 and 120 + 30 both make 150, it sits flush in the lower right corner: a
    // side of 300 gives (220, 240, 80, 60).
    cameraIcon->setFrame ({ side * 110 / 150, side * 120 / 150, side * 40 / 150, side * 30 / 150 });
    btn_change_artwrok->setFrame (artwrok->getFrame());
    place (*editor, 298, 156.5, 204, 27);
    place (*lineView, 298, 180.5, 204, 1);
    place (*btn_edit, 516, 156.5, 27, 27);
    place (*lbl_doneText, 0, 155, 667, 30);
    place (*btn_cancel, 166, 288, 120, 44);
    place (*btn_upload, 381, 288, 120, 44);
    // Shares its place with btn_upload; setDoneState() keeps exactly one of the two visible.
    place (*btn_share, 381, 288, 120, 44);
}

} // namespace share
