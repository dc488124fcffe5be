#pragma once

#include "QuestionnaireDocument.h"

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace settings
{

// The questionnaire guidance over the deck screen: the view fetches the
// maker's questionnaire document once per run, decides whether it is due,
// and on the deck screen's asking shows a panel with the questionnaire's
// title, message and note, a "do not show again" check box, a close button
// and BEGIN, which hands the questionnaire's page to the desktop's browser
// (platform::UrlOpener). The page's completion is not seen from there, so
// the answer status stays "shown" after BEGIN.
//
// The answer status is kept as a secret beside the settings file
// ("QUESTIONNAIRE_RESPONSE_STATUS"); the launch counter is the settings entry
// the deck screen raises ("QUESTIONNAIRE_NUM_TO_DISPLAY").
//
// Nothing outside the application's own folders is touched: no browser
// data is deleted.
//
// Threads: the main thread, except the download, which runs on a thread of
// the view's own and only fills the document and the due flag (under a lock).
class InformationView : public ui::View
{
public:
    static constexpr const char* kStatusKey = "QUESTIONNAIRE_RESPONSE_STATUS";
    static constexpr const char* kCounterKey = "QUESTIONNAIRE_NUM_TO_DISPLAY";
    // The settings entry naming the survey server ("https://host[:port]").
    // The maker runs none for this program: without the entry nothing is
    // fetched and the questionnaire is never due.
    static constexpr const char* kServerSetting = "QuestionnaireServer";
    static constexpr const char* kCheckBoxText = "Do not show this message again.";

    explicit InformationView (ui::Rect frame);
    // Ends a download still running at once.
    ~InformationView() override;

    // The document's address on the server of the setting; empty without one.
    static juce::String documentAddress();
    // Clears the due flag and fetches the document from `address` in the
    // background (an empty address fetches nothing); one download at a time
    // (a running one is waited for).
    void informationDownload (const juce::String& address = documentAddress());
    // Waits until the download (if any) has ended.
    void waitForDownload();

    bool isDispQuestionnaireGuidance() const;
    void setIsDispQuestionnaireGuidance (bool due);
    std::optional<QuestionnaireDocument> document() const;

    // Marks the questionnaire shown (empty status, counter "0"), builds the
    // panel and shows the view; true.
    bool dispQuestionnaireGuidance();

    void btnTap_Check();
    // Close: with the box ticked the questionnaire is declined; the panel
    // goes and the view leaves its superview for good.
    void btnTap_Cancel();
    // BEGIN: with the box ticked the questionnaire is declined; its page is
    // handed to the browser.
    void btnTap_OK();

    // The stored answer status and launch counter (empty when none).
    static juce::String responseStatus();
    static void setResponseStatus (const juce::String& status);
    static juce::String displayCounter();

    std::shared_ptr<ui::Button> btn_Check, btn_Cancel, btn_OK;
    std::shared_ptr<ui::ImageView> imgv_Check;
    std::shared_ptr<ui::Label> titleLabel, messageLabel, noteLabel;

private:
    void createQuestionnaireGuidance();
    void removeAllSubviews();

    mutable std::mutex lock; // guards fetched and due
    std::optional<QuestionnaireDocument> fetched;
    bool due = false;
    std::atomic<bool> abandon { false };
    std::thread download;
};

} // namespace settings
