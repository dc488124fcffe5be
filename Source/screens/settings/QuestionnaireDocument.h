#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

namespace settings
{

// The maker's questionnaire, as the small XML document "information.xml"
// describes it, and the rule that says whether it is due.
//
// The document comes from outside: it is fetched over HTTPS (certificate
// verified) within kDownloadTimeoutMs and at most kMaxDocumentBytes, and a
// document with a DOCTYPE, an entity declaration or any other "<!"
// construct than a comment or CDATA is refused whole, so no entity is ever
// expanded and no file named by the document is read.
//
// Threads: any thread but the audio thread; download() blocks its caller.
struct QuestionnaireDocument
{
    static constexpr const char* kFileName = "information.xml";
    static constexpr const char* kServerPath = "/hidden5/survey/ios/";
    static constexpr std::size_t kMaxDocumentBytes = 64 * 1024;
    static constexpr long kDownloadTimeoutMs = 5000;

    juce::String startDate, endDate;  // "yyyy/MM/dd"; the start date names the questionnaire
    juce::String title, message, note;
    juce::String titleSize, messageSize, noteSize; // design points times 2
    juce::String url, urlDl; // the page, and the address that means it was answered

    // The document's address on a server ("https://host[:port]").
    static juce::String addressOn (const juce::String& server);

    // The values of the elements inside a "questionnaire" element (wherever
    // it stands), each with its text pieces joined and every "¥n" made a
    // line break; nothing when the text is not such a document or is refused.
    static std::optional<QuestionnaireDocument> parse (const juce::String& xml);

    // parse() of what the address serves with status 200; nothing on any
    // failure (no answer, another status, a time-out, an empty or too long
    // body, `abort` set by another thread).
    static std::optional<QuestionnaireDocument> download (const juce::String& address, const std::atomic<bool>* abort = nullptr);

    // Local midnight of a "yyyy/MM/dd" day; nothing when the text is not
    // such a day.
    static std::optional<juce::Time> parseDay (const juce::String& text);

    // Whether the questionnaire is to be offered at `now`: strictly between
    // its start and end days, not declined or answered (the stored
    // `status`), and either a `counter` above 2 or a stored status at all.
    // Dates or a counter that do not parse never make it due.
    bool isDue (juce::Time now, const juce::String& status, const juce::String& counter) const;

    // The stored status values.
    static constexpr const char* kDontShowPrefix = "QUESTIONNAIRE_DONT_SHOW_";
    static constexpr const char* kSentPrefix = "QUESTIONNAIRE_SENDED_";
};

} // namespace settings
