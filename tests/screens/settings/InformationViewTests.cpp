// The questionnaire guidance: the due rule over dates, the stored status and
// the launch counter; the document's parse (line breaks, joined pieces,
// refused declarations); its download from a TLS server on 127.0.0.1 with
// its faults; and the panel's check box, close and BEGIN over a settings
// file and secrets folder of the test's own. The about page's notices.

#include "Source/screens/settings/AboutView.h"
#include "Source/screens/settings/InformationView.h"

#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/Url/UrlSession.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "support/LoopbackServer.h"
#include "support/RecordingUrlOpener.h"
#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace
{
using settings::InformationView;
using settings::QuestionnaireDocument;
using testkit::LoopbackServer;

// A settings file of the test's own and the deck screen's geometry of a
// 1334 × 750 screen without insets (the panel's frames scale by it).
struct InfoSettings
{
    // The geometry is handed over by address, so this object must outlive whatever lays itself out
    // by it; the tests declare it first, so that it is destroyed last.
    InfoSettings()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        geometry.screenSize = { 1334.0, 750.0 };
        geometry.mainScreenWidth = 1334.0;
        geometry.mainScreenHeight = 750.0;
        shell::SizeCompatibility::useGeometry (&geometry);
    }
    // The body runs before the members are destroyed, so the geometry and the settings file are
    // given up while both still exist.
    ~InfoSettings()
    {
        shell::SizeCompatibility::useGeometry (nullptr);
        platform::UserDefaults::setStandardFile ({});
    }
    testkit::TemporaryFolder folder;
    shell::ScreenGeometry geometry;
};

// Trusts the server's own authority for the test's length.
struct TrustedServer
{
    // Members are built in declaration order, so the server already runs when the body asks for
    // its authority file. Only that one setting changes in the copy; the rest stay as saved.
    TrustedServer() : saved (platform::UrlSession::getSettings())
    {
        auto settings = saved;
        settings.caFile = server.caFile();
        platform::UrlSession::setSettings (settings);
    }
    ~TrustedServer() { platform::UrlSession::setSettings (saved); }
    std::string address() const { return server.baseUrl() + "/hidden5/survey/ios/information.xml"; }
    // Sets the reply for the path that address() names; the two must stay the same, or a download
    // would ask for a page that has no reply.
    void serve (const std::string& body, int status = 200)
    {
        server.reply ("/hidden5/survey/ios/information.xml", { status, body, "application/xml", {} });
    }
    LoopbackServer server { LoopbackServer::Tls::matchingHost };
    platform::UrlSettings saved;
};

// The texts go in without escaping, so arguments must already be valid XML content. Other tests
// lean on the fixed parts: "Tell us" is swapped for a long text to exceed the size limit, and
// q_url is the address BEGIN must open.
juce::String documentText (const juce::String& start, const juce::String& end, const juce::String& title = "Survey")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><questionnaire>"
           "<q_start_date>" + start + "</q_start_date><q_end_date>" + end + "</q_end_date>"
           "<q_title>" + title + "</q_title><q_message>Tell us</q_message><q_note>Five minutes</q_note>"
           "<q_title_size_phone>36</q_title_size_phone><q_message_size_phone>28</q_message_size_phone>"
           "<q_note_size_phone>20</q_note_size_phone>"
           "<q_url>https://survey.brenmardj.invalid/q?id=7</q_url><q_url_dl>https://survey.brenmardj.invalid/done</q_url_dl>"
           "</questionnaire></root>";
}

// juce::Time counts months from 0, hence month - 1: March is passed as 3 and becomes 2. The final
// true reads the values as local time.
juce::Time local (int year, int month, int day, int hours = 0, int minutes = 0, int seconds = 0)
{
    return juce::Time (year, month - 1, day, hours, minutes, seconds, 0, true);
}

// The document's mark for a line break, a yen sign followed by n. The sign is given as UTF-8 bytes
// through CharPointer_UTF8 because a plain char literal in a juce::String has to be ASCII.
const juce::String yen = juce::String (juce::CharPointer_UTF8 ("\xc2\xa5")) + "n";
} // namespace

TEST (Questionnaire, DueRuleFollowsDatesStatusAndCounter)
{
    struct Case
    {
        const char* start;
        const char* end;
        juce::Time now;
        const char* status;
        const char* counter;
        bool due;
    };
    // Noon well inside the window, so in the rows that use it with valid dates the status and the
    // counter decide.
    const auto mid = local (2024, 3, 15, 12);
    // A status ending in this document's own start date rules it out even at counter 9, while one
    // ending in another date makes it due even with an empty counter. With an empty status the
    // counter decides: 3 is enough, 2 is not. The last row shows that months and days need no
    // leading zero.
    const Case cases[] = {
        { "2024/01/10", "2024/12/31", mid, "QUESTIONNAIRE_DONT_SHOW_2024/01/10", "9", false }, // declined this one
        { "2024/03/01", "2024/12/31", mid, "QUESTIONNAIRE_DONT_SHOW_2024/01/10", "", true },   // a new one: at once
        { "2024/03/01", "2024/12/31", mid, "QUESTIONNAIRE_SENDED_2024/03/01", "9", false },    // answered
        { "2024/03/01", "2024/12/31", mid, "", "3", true },  // shown before: counter above 2
        { "2024/03/01", "2024/12/31", mid, "", "2", false },
        { "2024/03/01", "2024/12/31", mid, "", "", false },
        { "2024/03/01", "2024/12/31", mid, "", "3x", false }, // counters that do not parse
        { "2024/03/01", "2024/12/31", mid, "", "-7", false },
        { "2024/03/01", "2024/12/31", mid, "", "99999999999999999999", false },
        { "2024/03/01", "2024/12/31", local (2024, 3, 1), "", "5", false },       // start day's midnight: not yet
        { "2024/03/01", "2024/12/31", local (2024, 3, 1, 0, 0, 1), "", "5", true }, // after it
        { "2024/03/01", "2024/12/31", local (2024, 12, 31, 12), "", "5", false }, // the end day
        { "2024/03/01", "2024/12/31", local (2024, 12, 30, 23, 59), "", "5", true },
        { "2024/02/29", "2024/12/31", mid, "", "5", true },  // a leap day
        { "2023/02/29", "2024/12/31", mid, "", "5", false }, // dates that do not parse
        { "2024/13/01", "2024/12/31", mid, "", "5", false },
        { "2024-03-01", "2024/12/31", mid, "", "5", false },
        { "2024/03/01", "", mid, "", "5", false },
        { "", "2024/12/31", mid, "x", "5", false },
        { "2024/3/1", "2024/12/31", mid, "", "5", true },
    };
    for (const auto& c : cases)
    {
        QuestionnaireDocument doc;
        doc.startDate = c.start;
        doc.endDate = c.end;
        // The time, status and counter are arguments, so neither the clock nor stored settings
        // affect a row. The message prints the inputs because all rows fail at the same line.
        EXPECT_EQ (doc.isDue (c.now, c.status, c.counter), c.due) << c.start << " " << c.end << " " << c.now.toString (true, true)
                                                                  << " [" << c.status << "] [" << c.counter << "]";
    }
}

TEST (Questionnaire, ParseJoinsPiecesBreaksLinesAndReadsOnlyTheQuestionnaire)
{
    // The same element names stand before and after the questionnaire, to check that reading
    // starts and stops at its tags. The title arrives as plain text, a CDATA section and text with
    // an entity, which must be joined in order: "Tell", break, "us", then " & more", then " &
    // again".
    const juce::String xml = "<doc><q_title>outside</q_title><a><questionnaire>"
                             "<q_title>Tell" + yen + "us<![CDATA[ & more]]> &amp; again</q_title>"
                             "<q_note>one" + yen + "two" + yen + "</q_note></questionnaire></a>"
                             "<q_message>outside too</q_message></doc>";
    const auto doc = QuestionnaireDocument::parse (xml);
    ASSERT_TRUE (doc.has_value());
    EXPECT_EQ (doc->title, "Tell\nus & more & again");
    // The mark at the very end becomes a line break too; the text is not trimmed.
    EXPECT_EQ (doc->note, "one\ntwo\n");
    EXPECT_EQ (doc->message, "");
    // The questionnaire may also be the root element, and a document with a single field is
    // accepted.
    EXPECT_TRUE (QuestionnaireDocument::parse ("<questionnaire><q_url>u</q_url></questionnaire>")->url == "u");
}

TEST (Questionnaire, RefusedAndMalformedDocumentsGiveNothing)
{
    // Entity b stands for 8 × 10 = 80 characters and c for 8 × 80 = 640. That is far below the 64
    // KiB limit tested for downloads, so size is not what has this text refused.
    const juce::String bomb = "<?xml version=\"1.0\"?><!DOCTYPE q [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><questionnaire><q_title>&c;</q_title></questionnaire>";
    // The DOCTYPE points to a file on the machine, and the text itself never declares &x;.
    const char* external = "<!DOCTYPE q SYSTEM \"/etc/passwd\"><questionnaire><q_title>&x;</q_title></questionnaire>";
    // The cut-off document ends after its title has begun, and still the result is empty rather
    // than a partly filled document.
    for (const juce::String& text : { bomb, juce::String (external), juce::String ("<questionnaire><q_title>open"),
                                      juce::String ("<other><q_title>t</q_title></other>"), juce::String(),
                                      juce::String ("not xml at all"), juce::String ("<questionnaire><q_title>&unknown;</q_title></questionnaire>") })
        EXPECT_FALSE (QuestionnaireDocument::parse (text).has_value()) << text;
}

TEST (Questionnaire, DownloadFaultsLeaveItNotDueWithinTheBound)
{
    TrustedServer tls;
    // The server lives only inside the block, so afterwards nothing listens at the address it had;
    // the string is kept to try a connection there.
    std::string closedAddress;
    {
        LoopbackServer gone;
        closedAddress = gone.baseUrl() + "/information.xml";
    }
    const juce::String bomb = "<!DOCTYPE q [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                              "<questionnaire><q_title>&b;</q_title></questionnaire>";
    const auto valid = documentText ("2024/03/01", "2999/12/31");
    // 70 × 1024 = 71680 characters in one field exceed 64 KiB by themselves. The document stays
    // well formed, so only its length sets it apart from the valid one.
    const auto huge = valid.replace ("Tell us", juce::String::repeatedString ("x", 70 * 1024));
    struct Case
    {
        const char* what;
        juce::String body;
        int status;
        bool reached; // the server is asked, or nothing listens
        bool parsed;
    };
    const Case cases[] = {
        { "served", valid, 200, true, true },  { "not found", valid, 404, true, false }, { "empty", "", 200, true, false },
        { "entity bomb", bomb, 200, true, false }, { "over 64 KiB", huge, 200, true, false }, { "no server", valid, 200, false, false },
    };
    for (const auto& c : cases)
    {
        tls.serve (c.body.toStdString(), c.status);
        // A steady clock, so a change of the system time during the download cannot distort the
        // measured bound.
        const auto began = std::chrono::steady_clock::now();
        const auto doc = QuestionnaireDocument::download (c.reached ? tls.address() : closedAddress);
        const auto took = std::chrono::steady_clock::now() - began;
        EXPECT_EQ (doc.has_value(), c.parsed) << c.what;
        EXPECT_LT (took, std::chrono::milliseconds (QuestionnaireDocument::kDownloadTimeoutMs)) << c.what;
    }
    // Relies on the table's last row having left the valid document with status 200 at the server;
    // it shows that a download works again after the failures.
    EXPECT_EQ (QuestionnaireDocument::download (tls.address())->title, "Survey");
}

TEST (Questionnaire, PanelCheckBoxAndCloseKeepItAwayAndBeginOpensThePage)
{
    // Both rounds below share this settings file: the first shows the panel and declines it, the
    // second must find that choice.
    InfoSettings settings;
    TrustedServer tls;
    // The end date lies far ahead because the panel is judged against the real clock here, not a
    // time passed in.
    tls.serve (documentText ("2024/01/10", "2999/12/31", "Our" + yen + "survey").toStdString());
    // A browser's data in the user's folders stays whatever BEGIN does.
    const auto savedHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // HOME moves to a temporary folder, so the planted files stand in for the user's own browser
    // data.
    testkit::TemporaryFolder home;
    ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
    // The braces make this an initializer_list, whose files live as long as the variable, so it
    // can be walked again at the end.
    const auto planted = { home.file ("Library/Cookies/keep"), home.file ("Library/WebKit/keep"), home.file (".local/share/WebKit/keep") };
    for (const auto& file : planted)
        ASSERT_TRUE (file.create().wasOk());

    // The lowest counter that makes the questionnaire due when no status is stored.
    platform::UserDefaults::standard().setObject (juce::String ("3"), InformationView::kCounterKey);
    testkit::HeadlessScreen screen;
    testkit::RecordingUrlOpener opener;
    for (int round = 0; round < 2; ++round)
    {
        auto view = std::make_shared<InformationView> (screen.rootView().getBounds());
        // Hidden at first, so the later check proves that dispQuestionnaireGuidance() itself
        // brings the panel into view.
        view->setHidden (true);
        screen.rootView().addSubview (view);
        view->informationDownload (tls.address());
        // The download has to be over before the due question is asked, since the answer depends
        // on the dates it brings.
        view->waitForDownload();
        if (round == 1)
        {
            // Declined with the box ticked: not due in the next run.
            EXPECT_FALSE (view->isDispQuestionnaireGuidance());
            // The same document is served again, so its start date matches the status stored in
            // the first round.
            view->removeFromSuperview();
            break;
        }
        ASSERT_TRUE (view->isDispQuestionnaireGuidance());
        ASSERT_TRUE (view->dispQuestionnaireGuidance());
        EXPECT_FALSE (view->isHidden());
        // Showing the panel puts the counter back from 3 to 0, so the launches are counted anew.
        EXPECT_EQ (InformationView::displayCounter(), "0");
        EXPECT_EQ (InformationView::responseStatus(), "");
        EXPECT_EQ (view->titleLabel->getText(), "Our\nsurvey");
        EXPECT_TRUE (testkit::matchesGolden (screen.render(), "settings-questionnaire-panel"));

        screen.tap ("QuestionnaireCheck");
        EXPECT_FALSE (view->imgv_Check->isHidden());
        screen.tap ("QuestionnaireBegin");
        // Read before the close button is tapped: with the box ticked the declined status is
        // already stored, and BEGIN does not turn it into the answered one.
        EXPECT_EQ (InformationView::responseStatus(), "QUESTIONNAIRE_DONT_SHOW_2024/01/10");
        const auto record = opener.waitForRecord();
        ASSERT_EQ (record.size(), 2);
        // BEGIN opens q_url, not q_url_dl, which the document carries as well.
        EXPECT_EQ (record[1], "https://survey.brenmardj.invalid/q?id=7");
        screen.tap ("QuestionnaireClose");
        // The local shared_ptr keeps the view alive after it leaves the screen, so its emptied
        // state can still be examined.
        EXPECT_EQ (view->superview(), nullptr);
        EXPECT_TRUE (view->subviews().empty());
    }
    for (const auto& file : planted)
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    ::setenv ("HOME", savedHome.toRawUTF8(), 1);
}

TEST (Questionnaire, CloseWithoutTheBoxKeepsTheShownStatus)
{
    InfoSettings settings;
    testkit::HeadlessScreen screen;
    auto view = std::make_shared<InformationView> (screen.rootView().getBounds());
    screen.rootView().addSubview (view);
    // A declined status for some other date, planted so that its clearing can be seen. No document
    // is downloaded here; the panel is shown directly.
    InformationView::setResponseStatus ("QUESTIONNAIRE_DONT_SHOW_2020/01/01");
    view->dispQuestionnaireGuidance();
    screen.tap ("QuestionnaireClose");
    // Showing the panel clears the status, and closing with the box unticked writes nothing in its
    // place.
    EXPECT_EQ (InformationView::responseStatus(), "");
    // The status lies in the secrets folder, never in the settings file.
    EXPECT_FALSE (platform::UserDefaults::standardFile().loadFileAsString().contains ("QUESTIONNAIRE_RESPONSE_STATUS"));
}

TEST (AboutPage, ShowsTheCopyrightAndTheShippedNotices)
{
    testkit::HeadlessScreen screen;
    auto shown = std::make_shared<settings::AboutView> (ui::Rect (0.0, 0.0, 667.0, 375.0));
    auto& about = *shown;
    screen.rootView().addSubview (shown);
    // Should the file be missing or empty, this gives an empty string, with which any text starts.
    // The heading is therefore checked first, so that the startsWith check below means something.
    const auto firstLine = juce::StringArray::fromLines (
        db::BundleFiles::bundleFilePath (0).loadFileAsString())[0];
    EXPECT_EQ (firstLine, "Software licence notices");
    EXPECT_TRUE (about.licenseTextView->getText().startsWith (firstLine));
    EXPECT_EQ (about.copyrightLabel->getText(), settings::AboutView::kCopyright);
    // Margins of 15 on both sides leave 667 - 30 = 637, and from 60 down to the bottom edge remain
    // 375 - 60 = 315.
    EXPECT_EQ (about.licenseTextView->getFrame(), ui::Rect (15.0, 60.0, 637.0, 315.0));
    EXPECT_TRUE (testkit::matchesGolden (screen.render(), "settings-about"));
}
