/*
 * Fetches a questionnaire document on a worker thread, works out whether it is due, and builds the
 * panel that shows it. informationDownload starts the thread, which leaves its result in two
 * fields under a lock; other code reads them through the locked accessors, and
 * dispQuestionnaireGuidance builds the panel from the document held at that moment. The panel's
 * buttons then store a declined status, open the document's page or take the view away. The status
 * goes to the secret store and the counter to the user defaults, not to fields of the view.
 */
#include "InformationView.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Platform/App/UrlOpener.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/SecretStore.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Label.h"
#include "Source/screens/shell/AppFont.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/screens/shell/UIImageQLVEX.h"

namespace settings
{
namespace
{
using shell::SizeCompatibility;

const juce::Colour kInfoBackground = juce::Colour (20, 20, 20).withAlpha (0.8f);
const juce::Colour kInfoMessageGrey (150, 150, 150), kInfoNoteGrey (100, 100, 100);

// Made anew for each call, so the download thread and the main thread share no store object. The
// folder is derived from the user defaults file, which keeps the status beside it.
platform::SecretStore statusStore()
{
    return platform::SecretStore (platform::SecretStore::folderBeside (platform::UserDefaults::standardFile()));
}

// The panel's art where the application has none of that name: plain
// shapes of the design sizes.
void registerPanelImages()
{
    // Registers a drawn shape only under a name that yields no image yet, so art the application
    // already has is kept.
    const auto add = [] (const char* name, ui::Size size, ui::Image::Recipe recipe) {
        if (ui::Image::named (name).isNull())
            ui::Image::registerNamed (name, size, std::move (recipe));
    };
    add ("begin_btn", { 160.0, 50.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour (juce::Colours::white);
        g.fillRoundedRectangle (area.reduced (1.0f), 6.0f);
    });
    add ("closeBtn", { 26.0, 26.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour (juce::Colours::white);
        g.fillEllipse (area);
        g.setColour (juce::Colours::black);
        const auto cross = area.reduced (area.getWidth() * 0.3f);
        g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 2.0f);
        g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, 2.0f);
    });
    add ("checkBox_bg", { 20.0, 20.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour (juce::Colours::white);
        g.drawRect (area.reduced (1.0f), 1.5f);
    });
    add ("checkBox_on", { 20.0, 20.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        juce::Path tick;
        tick.startNewSubPath (area.getRelativePoint (0.2f, 0.5f));
        tick.lineTo (area.getRelativePoint (0.42f, 0.75f));
        tick.lineTo (area.getRelativePoint (0.8f, 0.25f));
        g.setColour (juce::Colours::white);
        g.strokePath (tick, juce::PathStrokeType (2.0f));
    });
    add ("wave", { 550.0, 94.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        juce::Path wave;
        wave.startNewSubPath (area.getX(), area.getCentreY());
        // One wave takes 2π / 0.05, about 126 points, so the design width of 550 holds a little
        // over four of them. The swing is 0.3 of the height, about 28 points either side of the
        // middle for a height of 94.
        for (float x = 0.0f; x <= area.getWidth(); x += 4.0f)
            wave.lineTo (area.getX() + x, area.getCentreY() + std::sin (x * 0.05f) * area.getHeight() * 0.3f);
        g.setColour (juce::Colour (40, 40, 48));
        g.strokePath (wave, juce::PathStrokeType (2.0f));
    });
    // The maker's word mark: its name in a white outline.
    add ("rezoZiduva_logo", { 50.0, 16.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        const auto box = area.reduced (0.5f);
        g.setColour (juce::Colours::white);
        g.drawRoundedRectangle (box, box.getHeight() * 0.25f, 1.0f);
        g.setFont (juce::Font (box.getHeight() * 0.62f, juce::Font::bold));
        // At the design size of 50 × 16 the box is 49 × 15, which gives a font height of 9.3 and 3
        // points of room at each end. The text stays on one line and may be squeezed to half its
        // width to fit.
        g.drawFittedText ("rezoZiduva", box.reduced (box.getHeight() * 0.2f, 0.0f).toNearestInt(), juce::Justification::centred, 1, 0.5f);
    });
}

std::shared_ptr<ui::Label> panelLabel (ui::Rect frame, const juce::String& text, const juce::String& fontName, double size,
                                       juce::Colour colour, juce::Justification justification, int lines)
{
    auto label = std::make_shared<ui::Label> (frame);
    label->setText (text);
    // When SizeCompatibility has no font of that name, the application's font 1 is used at the
    // size passed in.
    label->setFont (SizeCompatibility::FontSize (fontName, (float) size).value_or (shell::AppFont::fontWithFontID (1, size)));
    label->setTextColour (colour);
    label->setJustification (justification);
    label->setNumberOfLines (lines);
    return label;
}

std::shared_ptr<ui::ImageView> panelImage (ui::Rect frame, const juce::String& name, ui::ImageView::Mode mode)
{
    auto image = std::make_shared<ui::ImageView> (frame);
    image->image = shell::UIImageQLVEX::checkImageName (name);
    image->mode = mode;
    return image;
}

std::shared_ptr<ui::Button> imageButton (ui::Rect frame, const juce::String& name)
{
    auto button = std::make_shared<ui::Button> (frame);
    const auto image = shell::UIImageQLVEX::checkImageName (name);
    // Both states get the same picture, so the art does not change while the button is pressed.
    button->setBackgroundImage (image, ui::Control::normal);
    button->setBackgroundImage (image, ui::Control::highlighted);
    return button;
}
} // namespace

InformationView::InformationView (ui::Rect frame) : ui::View (frame)
{
    setBackgroundColour (kInfoBackground);
}

InformationView::~InformationView()
{
    // The flag is raised before the join, because the download is handed its address and can end
    // early on it. The join itself cannot be left out: the worker writes to members of this
    // object, and destroying a std::thread that is still joinable terminates the program.
    abandon = true;
    waitForDownload();
}

juce::String InformationView::documentAddress()
{
    const auto server = platform::UserDefaults::standard().stringForKey (kServerSetting);
    return server.isEmpty() ? juce::String() : QuestionnaireDocument::addressOn (server);
}

void InformationView::informationDownload (const juce::String& address)
{
    // Has to come first. Assigning to a joinable std::thread terminates the program, and an
    // earlier worker could otherwise set the due flag again after the next line has cleared it.
    // The caller is blocked for as long as that worker takes.
    waitForDownload();
    setIsDispQuestionnaireGuidance (false);
    if (address.isEmpty())
        return;
    // The worker uses a plain this, which stays valid because the destructor joins the thread
    // before the members go.
    download = std::thread ([this, address] {
        auto doc = QuestionnaireDocument::download (address, &abandon);
        // Status and counter are read on the worker, once the document is in. Without a document
        // the test stops at once and the result is not due.
        const bool isDue = doc && doc->isDue (juce::Time::getCurrentTime(), responseStatus(), displayCounter());
        vqxfrm::LogSink::write (doc ? (isDue ? "Questionnaire: the document is in, due" : "Questionnaire: the document is in, not due")
                                    : "Questionnaire: no document");
        // Taken only after the download, the due test and the log line, so the accessors do not
        // wait for the network. The document and its flag change under the same hold.
        const std::lock_guard<std::mutex> held (lock);
        fetched = std::move (doc);
        due = isDue;
    });
}

void InformationView::waitForDownload()
{
    // False when no download was started or it has already been joined, so repeated calls do
    // nothing.
    if (download.joinable())
        download.join();
}

bool InformationView::isDispQuestionnaireGuidance() const
{
    const std::lock_guard<std::mutex> held (lock);
    return due;
}

void InformationView::setIsDispQuestionnaireGuidance (bool isDue)
{
    const std::lock_guard<std::mutex> held (lock);
    due = isDue;
}

std::optional<QuestionnaireDocument> InformationView::document() const
{
    // Returns a copy made under the lock, which the caller can go on using while a new download
    // replaces the original.
    const std::lock_guard<std::mutex> held (lock);
    return fetched;
}

juce::String InformationView::responseStatus()
{
    return juce::String::fromUTF8 (statusStore().read (kStatusKey).c_str());
}

void InformationView::setResponseStatus (const juce::String& status)
{
    statusStore().write (kStatusKey, status.toStdString());
}

juce::String InformationView::displayCounter()
{
    return platform::UserDefaults::standard().stringForKey (kCounterKey);
}

bool InformationView::dispQuestionnaireGuidance()
{
    // Overwrites a decline stored earlier, so the questionnaire counts as declined again only if
    // the box is ticked on this showing.
    setResponseStatus ({});
    platform::UserDefaults::standard().setObject (juce::String ("0"), kCounterKey);
    createQuestionnaireGuidance();
    return true;
}

void InformationView::removeAllSubviews()
{
    // The loop walks its own copy of the list, since each removal changes the view's.
    const auto children = subviews();
    for (auto& child : children)
        child->removeFromSuperview();
}

void InformationView::createQuestionnaireGuidance()
{
    // The images must be registered before the panel is built, as panelImage and imageButton look
    // them up by name. Clearing the old subviews lets a second showing replace the first panel
    // instead of stacking on it.
    registerPanelImages();
    removeAllSubviews();
    platform::UserDefaults::standard().setObject (juce::String ("0"), kCounterKey);
    // Without a fetched document a default one stands in, so the panel is still built.
    const auto doc = document().value_or (QuestionnaireDocument {});
    const auto rect = [] (double x, double y, double w, double h) { return SizeCompatibility::RectMake (x, y, w, h); };

    auto panel = std::make_shared<ui::ImageView> (SizeCompatibility::RectMake_SafeArea (56.5f, 25.0f, 550.0f, 325.0f, size()));
    panel->identifier = "QuestionnairePanel";
    panel->setBackgroundColour (juce::Colours::black);
    addSubview (panel);

    panel->addSubview (panelImage (rect (0, 150, 550, 94), "wave", ui::ImageView::Mode::scaleToFill));
    // The document gives its font sizes as text, and half the number is used: "36" gives 18 points
    // and "25" gives 12.5. Text that does not start with a number counts as 0.
    titleLabel = panelLabel (rect (50, 20, 450, 67), doc.title, "HelveticaNeue-Bold", doc.titleSize.getIntValue() / 2.0,
                             juce::Colours::white, juce::Justification::centred, 0);
    messageLabel = panelLabel (rect (50, 87, 450, 59), doc.message, "HelveticaNeue-Medium", doc.messageSize.getIntValue() / 2.0,
                               kInfoMessageGrey, juce::Justification::centredLeft, 0);
    noteLabel = panelLabel (rect (50, 250, 450, 19), doc.note, "HelveticaNeue-Medium", doc.noteSize.getIntValue() / 2.0, kInfoNoteGrey,
                            juce::Justification::centredLeft, 0);
    titleLabel->identifier = "QuestionnaireTitle";
    messageLabel->identifier = "QuestionnaireMessage";
    noteLabel->identifier = "QuestionnaireNote";
    for (auto& label : { titleLabel, messageLabel, noteLabel })
        panel->addSubview (label);
    panel->addSubview (panelLabel (rect (80, 280, 390, 20), kCheckBoxText, "HelveticaNeue-Medium", 12.0, kInfoNoteGrey,
                                   juce::Justification::centredLeft, 1));
    panel->addSubview (panelImage (rect (450, 60, 50, 16), "rezoZiduva_logo", ui::ImageView::Mode::aspectFit));
    panel->addSubview (panelImage (rect (50, 280, 20, 20), "checkBox_bg", ui::ImageView::Mode::aspectFit));
    // The check box is three layers with one frame: the empty box, the tick over it, and a button
    // without a picture on top that takes the taps. The tick starts hidden to match the button's
    // unselected state.
    imgv_Check = panelImage (rect (50, 280, 20, 20), "checkBox_on", ui::ImageView::Mode::aspectFit);
    imgv_Check->setHidden (true);
    panel->addSubview (imgv_Check);

    btn_Check = std::make_shared<ui::Button> (rect (50, 280, 20, 20));
    btn_Check->identifier = "QuestionnaireCheck";
    // The actions hold a plain this on purpose of ownership: the view owns its buttons, so a
    // shared pointer to the view in here would keep both alive for good.
    btn_Check->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { btnTap_Check(); });
    panel->addSubview (btn_Check);

    btn_OK = imageButton (rect (195, 172, 160, 50), "begin_btn");
    btn_OK->identifier = "QuestionnaireBegin";
    btn_OK->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { btnTap_OK(); });
    auto begin = panelLabel (ui::Rect (0.0, 0.0, btn_OK->width(), btn_OK->height()), "BEGIN", "HelveticaNeue-Medium", 16.0,
                             juce::Colours::black, juce::Justification::centred, 1);
    // The label covers the whole button, so it must not take the taps meant for the button beneath
    // it.
    begin->userInteractionEnabled = false;
    btn_OK->addSubview (begin);
    panel->addSubview (btn_OK);

    // Centred on the panel's top right corner in design points: 593.5 + 13 = 56.5 + 550 = 606.5
    // across, and 12 + 13 = 25 down. Three quarters of it lie outside the panel, which is why it
    // is a child of the view.
    btn_Cancel = imageButton (SizeCompatibility::RectMake_SafeArea (593.5f, 12.0f, 26.0f, 26.0f, size()), "closeBtn");
    btn_Cancel->identifier = "QuestionnaireClose";
    btn_Cancel->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { btnTap_Cancel(); });
    addSubview (btn_Cancel);
    setHidden (false);
}

void InformationView::btnTap_Check()
{
    if (btn_Check == nullptr)
        return;
    btn_Check->setSelected (! btn_Check->isSelected());
    // The tick follows the button's selected state, which is also what the other two buttons read
    // to see whether the questionnaire is declined.
    imgv_Check->setHidden (! btn_Check->isSelected());
}

// The view must be owned by a shared_ptr, since shared_from_this throws otherwise.
void InformationView::btnTap_Cancel()
{
    // The stored status ends with the document's start date, which ties the decline to this
    // questionnaire and not to a later one with another date.
    if (btn_Check != nullptr && btn_Check->isSelected())
        setResponseStatus (QuestionnaireDocument::kDontShowPrefix + document().value_or (QuestionnaireDocument {}).startDate);
    // Runs inside the close button's action: the view and its button are let
    // go only after the action has returned.
    platform::MainQueue::dispatchAsync ([keep = shared_from_this(), button = btn_Cancel] {});
    removeAllSubviews();
    removeFromSuperview();
}

// Leaves the panel on screen; taking it away is left to the close button.
void InformationView::btnTap_OK()
{
    const auto doc = document().value_or (QuestionnaireDocument {});
    if (btn_Check != nullptr && btn_Check->isSelected())
        setResponseStatus (QuestionnaireDocument::kDontShowPrefix + doc.startDate);
    platform::UrlOpener::open (doc.url);
}

} // namespace settings
