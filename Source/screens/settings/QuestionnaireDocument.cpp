/*
 * Fetches a small XML document, turns it into a questionnaire record and decides whether that
 * record should be shown at a given moment. The download runs synchronously and hands only a
 * whole, successful response body to the parser. The parser refuses declarations before the XML
 * reader sees the text, then walks the element tree and copies known tags into the record's string
 * fields. Dates stay as text until the due check parses them, so a malformed date makes a
 * questionnaire not due instead of failing the parse.
 */
#include "QuestionnaireDocument.h"

#include "Source/Platform/Url/UrlSession.h"

namespace settings
{
namespace
{
// Only comments and CDATA may begin with "<!": a DOCTYPE (and with it every
// entity declaration and external reference) refuses the document.
bool hasDeclarations (const juce::String& xml)
{
    // The scan keeps no context: a "<!" inside comment or CDATA text is tested like any other and
    // can refuse the document.
    for (int at = xml.indexOf ("<!"); at >= 0; at = xml.indexOf (at + 2, "<!"))
    {
        // Nine characters are just enough to hold "<![CDATA[", the longer of the two permitted
        // openings.
        const auto rest = xml.substring (at, at + 9);
        if (! rest.startsWith ("<!--") && ! rest.startsWith ("<![CDATA["))
            return true;
    }
    return false;
}

// Replaces each yen sign (U+00A5) followed by "n" with a real line break.
juce::String withLineBreaks (const juce::String& text)
{
    return text.replace (juce::String (juce::CharPointer_UTF8 ("\xc2\xa5n")), "\n");
}

// The result points into `doc`, so it is valid only while `doc` lives; an unknown tag gives null.
// Supporting another text element takes one more row in the table.
juce::String* valueFor (QuestionnaireDocument& doc, const juce::String& tag)
{
    struct Field
    {
        const char* tag;
        juce::String QuestionnaireDocument::* value;
    };
    static const Field fields[] = {
        { "q_start_date", &QuestionnaireDocument::startDate },
        { "q_end_date", &QuestionnaireDocument::endDate },
        { "q_title", &QuestionnaireDocument::title },
        { "q_message", &QuestionnaireDocument::message },
        { "q_note", &QuestionnaireDocument::note },
        { "q_title_size_phone", &QuestionnaireDocument::titleSize },
        { "q_message_size_phone", &QuestionnaireDocument::messageSize },
        { "q_note_size_phone", &QuestionnaireDocument::noteSize },
        { "q_url", &QuestionnaireDocument::url },
        { "q_url_dl", &QuestionnaireDocument::urlDl },
    };
    for (const auto& field : fields)
        if (tag == field.tag)
            return &(doc.*(field.value));
    return nullptr;
}

// Reads the known elements below a "questionnaire" element; true when one
// was met anywhere below `element` (or is `element`).
bool readElements (const juce::XmlElement& element, bool inside, QuestionnaireDocument& doc)
{
    // `element` itself is never tested, only its children. Once a questionnaire element is
    // entered, `inside` stays true at every depth below it.
    bool found = false;
    for (auto* child : element.getChildIterator())
    {
        if (child->isTextElement())
            continue;
        const bool opens = child->hasTagName ("questionnaire");
        // Empty text leaves the field as it was; when a tag repeats, the last non-empty one wins.
        if (inside)
            if (auto* value = valueFor (doc, child->getTagName()))
                if (const auto text = child->getAllSubText(); text.isNotEmpty())
                    *value = withLineBreaks (text);
        // The recursive call stands first so that short-circuiting cannot skip it: with `found` in
        // front, siblings after the first match would go unread.
        found = readElements (*child, inside || opens, doc) || opens || found;
    }
    return found;
}

std::optional<juce::int64> parseCounter (const juce::String& text)
{
    const auto digits = text.startsWithChar ('-') ? text.substring (1) : text;
    // Eighteen digits always fit a 64-bit integer, so the conversion cannot overflow. "-5" gives
    // -5, while "-", "+5" and "" give no value.
    if (digits.isEmpty() || digits.length() > 18 || ! digits.containsOnly ("0123456789"))
        return std::nullopt;
    return text.getLargeIntValue();
}
} // namespace

juce::String QuestionnaireDocument::addressOn (const juce::String& server)
{
    // Trailing slashes are dropped, so a server written with or without them gives the same
    // address.
    return server.trimCharactersAtEnd ("/") + kServerPath + kFileName;
}

std::optional<QuestionnaireDocument> QuestionnaireDocument::parse (const juce::String& xml)
{
    if (xml.isEmpty() || hasDeclarations (xml))
        return std::nullopt;
    juce::XmlDocument reader (xml);
    const auto root = reader.getDocumentElement();
    // A reference to an entity that is not one of XML's own is an error.
    if (root == nullptr || reader.getLastParseError().isNotEmpty())
        return std::nullopt;
    QuestionnaireDocument doc;
    // The root itself may be the questionnaire: read it as the child of a
    // wrapper.
    juce::XmlElement wrapper ("document");
    // The wrapper takes ownership of its child and deletes it, hence a copy while `root` keeps its
    // own element.
    wrapper.addChildElement (new juce::XmlElement (*root));
    if (! readElements (wrapper, false, doc))
        return std::nullopt;
    return doc;
}

std::optional<QuestionnaireDocument> QuestionnaireDocument::download (const juce::String& address, const std::atomic<bool>* abort)
{
    platform::UrlRequest request;
    request.url = address.toStdString();
    request.connectTimeoutMs = kDownloadTimeoutMs;
    // The total limit equals the connect limit, so connecting and transferring share one time
    // budget.
    request.totalTimeoutMs = kDownloadTimeoutMs;
    request.maxBodyBytes = kMaxDocumentBytes;
    request.abort = abort;
    const auto response = platform::UrlSession::perform (request);
    // A cut-off body is refused here, before parsing.
    if (response.status != 200 || ! response.complete || response.truncated || response.body.empty())
        return std::nullopt;
    return parse (juce::String::fromUTF8 (response.body.data(), (int) response.body.size()));
}

std::optional<juce::Time> QuestionnaireDocument::parseDay (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, "/", "");
    if (parts.size() != 3 || parts[0].length() != 4)
        return std::nullopt;
    // Month and day may have one or two digits: "2024/4/1" and "2024/04/01" are the same day.
    for (int i = 1; i < 3; ++i)
        if (parts[i].isEmpty() || parts[i].length() > 2)
            return std::nullopt;
    for (const auto& part : parts)
        if (! part.containsOnly ("0123456789"))
            return std::nullopt;
    const int year = parts[0].getIntValue(), month = parts[1].getIntValue(), day = parts[2].getIntValue();
    // February is listed with 29 days; the leap test below rejects the 29th in other years, so
    // "2024/2/29" passes and "2023/2/29" does not. The month range is checked before it indexes
    // this table.
    static const int monthDays[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || (month == 2 && day == 29 && ! leap))
        return std::nullopt;
    // juce::Time counts months from 0, and the last argument selects local time, so the result is
    // local midnight at the start of the day.
    return juce::Time (year, month - 1, day, 0, 0, 0, 0, true);
}

bool QuestionnaireDocument::isDue (juce::Time now, const juce::String& status, const juce::String& counter) const
{
    const auto start = parseDay (startDate), end = parseDay (endDate);
    // Both bounds are exclusive and mean midnight: with an end of "2024/4/10" the last due moment
    // is just before the 10th begins.
    if (! start || ! end || ! (now > *start && now < *end))
        return false;
    // The stored status carries the start date, so an earlier answer blocks only the questionnaire
    // with that same start date.
    if (status == kDontShowPrefix + startDate || status == kSentPrefix + startDate)
        return false;
    const auto count = parseCounter (counter);
    // With an empty status the counter must be at least 3: "3" is due, "2" or unreadable text is
    // not. Any other non-empty status is due whatever the counter says.
    return (count && *count > 2) || status.isNotEmpty();
}

} // namespace settings
