// The agreement screen on a headless screen with the shipped texts.

#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/screens/shell/AgreementViewController.h"

#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>

using shell::AgreementViewController;

namespace
{
// Sets the language variables for one case and puts them back afterwards.
class Language
{
public:
    // Takes the two values a case sets; nullptr means the variable is absent. LC_ALL and
    // LC_MESSAGES are cleared because they outrank LANG in the usual locale rules, so a
    // developer's own setting could otherwise decide the result.
    Language (const char* language, const char* lang)
    {
        // Only variables that exist are saved. A name missing from the map therefore means "was
        // unset", which the destructor needs to tell apart from "was empty".
        for (const auto* name : names)
            if (const auto* value = std::getenv (name))
                saved[name] = value;
        ::unsetenv ("LC_ALL");
        ::unsetenv ("LC_MESSAGES");
        set ("LANGUAGE", language);
        set ("LANG", lang);
    }
    ~Language()
    {
        for (const auto* name : names)
        {
            // No saved entry becomes nullptr, so set() removes the variable again instead of
            // leaving an empty one behind.
            const auto found = saved.find (name);
            set (name, found != saved.end() ? found->second.c_str() : nullptr);
        }
    }

private:
    static void set (const char* name, const char* value)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    // The save and the restore both walk this list, so a variable changed by the constructor has
    // to be named here or it leaks into later tests.
    static constexpr const char* names[] = { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" };
    std::map<std::string, std::string> saved;
};

juce::String shippedText (int number)
{
    const auto bytes = db::BundleFiles::bundleFile (number);
    // The size is passed along, so the text doesn't depend on a terminating zero in the file's
    // data. A file that can't be found gives an empty string.
    return bytes ? juce::String::fromUTF8 (static_cast<const char*> (bytes->getData()), (int) bytes->getSize()) : juce::String();
}

// A delegate that implements the agreement only, and records whether the
// screen was still presented when it heard.
class AgreeOnly : public shell::AgreementViewControllerDelegate
{
public:
    // Keeps a plain reference, so the root controller has to outlive the delegate.
    explicit AgreeOnly (ui::ViewController& root) : presenter (root) {}
    void didOnAgree() override
    {
        ++agreed;
        presentedWhenTold = presenter.presentedViewController() != nullptr;
    }
    ui::ViewController& presenter;
    int agreed = 0;
    // Starts as true so that a later false proves the callback ran and found nothing presented.
    bool presentedWhenTold = true;
};
} // namespace

TEST (AgreementScreen, TheTextFollowsTheFirstPreferredLanguage)
{
    struct Case
    {
        const char* language;
        const char* lang;
        int file; // 1 Japanese, 2 English
    };
    // LANGUAGE outweighs LANG, as "ja:en_US" with an English LANG gives file 1. Only its first
    // entry counts: "de:ja" gives file 2 although Japanese comes second. German and "C" fall back
    // to English.
    const Case cases[] = {
        { nullptr, "ja_JP.UTF-8", 1 },
        { "ja:en_US", "en_US.UTF-8", 1 },
        { nullptr, "en_GB.UTF-8", 2 },
        { nullptr, "de_DE.UTF-8", 2 },
        { "de:ja", "de_DE.UTF-8", 2 },
        { nullptr, "C", 2 },
    };
    testkit::HeadlessScreen screen (1068.0, 850.0);
    const auto japanese = shippedText (1), english = shippedText (2);
    // These two checks come first because two missing files would both read as empty, and the
    // comparisons in the loop could then pass without any text.
    ASSERT_TRUE (japanese.startsWith ("BrenmarDJ " + juce::String (juce::CharPointer_UTF8 ("\xe3\x82\xbd"))));
    ASSERT_TRUE (english.startsWith ("BrenmarDJ Software License Agreement"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.language != nullptr ? c.language : "-") + " " + c.lang);
        // Has to be in place before the controller is made, since the text is read straight after
        // construction. It goes out of scope each round, so no case inherits the previous one's
        // variables.
        const Language language (c.language, c.lang);
        auto agreement = std::make_shared<AgreementViewController>();
        EXPECT_EQ (agreement->agreementView->getText(), c.file == 1 ? japanese : english);
    }
}

TEST (AgreementScreen, ViewsArePlacedInTheScreen)
{
    testkit::HeadlessScreen screen (1068.0, 850.0);
    auto agreement = std::make_shared<AgreementViewController>();
    screen.root().present (agreement, false);
    screen.window().layoutIfNeeded();

    EXPECT_EQ (agreement->topTitle->getFrame(), ui::Rect (0.0, 0.0, 1068.0, 44.0));
    // The border lies inside the title's bottom edge: 43.5 + 0.5 = 44.
    EXPECT_EQ (agreement->titleBorder->getFrame(), ui::Rect (0.0, 43.5, 1068.0, 0.5));
    // The buttons split the width (1068 / 2 = 534) and start 55 above the bottom (850 - 55 = 795).
    // They are 33 high, while the line between them runs the full 55.
    EXPECT_EQ (agreement->cancelButton->getFrame(), ui::Rect (0.0, 795.0, 534.0, 33.0));
    EXPECT_EQ (agreement->agreeButton->getFrame(), ui::Rect (534.0, 795.0, 534.0, 33.0));
    EXPECT_EQ (agreement->buttonVBorder->getFrame(), ui::Rect (534.0, 795.0, 0.5, 55.0));
    // The subtitle's size comes from its text, so only limits are checked. With height h the
    // agreement text starts at 113 + h and is 671 - h high, so it ends at 784 whatever h is, 11
    // above the buttons.
    const auto subtitle = agreement->subTitle1->getFrame();
    EXPECT_EQ (subtitle.getPosition(), ui::Point (30.0, 77.0));
    EXPECT_GT (subtitle.getHeight(), 0.0);
    EXPECT_LE (subtitle.getWidth(), 1068.0 - 60.0);
    EXPECT_LE (subtitle.getHeight(), 100.0);
    // The text fills what lies between the subtitle and the buttons.
    EXPECT_EQ (agreement->agreementView->getFrame(),
               ui::Rect (15.0, 77.0 + subtitle.getHeight() + 36.0, 1038.0, 850.0 - 102.0 - (subtitle.getHeight() + 77.0)));
}

TEST (AgreementScreen, TheDelegateHearsOnlyWhatItImplementsAndOnlyOnceTheScreenIsGone)
{
    testkit::HeadlessScreen screen (1068.0, 850.0);
    auto delegate = std::make_shared<AgreeOnly> (screen.root());

    // Declining: the delegate has no didOnCancel, so it hears nothing.
    auto declined = std::make_shared<AgreementViewController>();
    declined->setAgreementDelegate (delegate);
    screen.root().present (declined, true);
    // Lets the animated presentation finish before the tap.
    screen.advance (0.5);
    screen.tap ("AgreementCancel");
    screen.advance (0.5);
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
    EXPECT_EQ (delegate->agreed, 0);

    // Agreeing: told after the dismissal, not at the tap.
    auto accepted = std::make_shared<AgreementViewController>();
    accepted->setAgreementDelegate (delegate);
    screen.root().present (accepted, true);
    screen.advance (0.5);
    screen.tap ("AgreementAgree");
    // The dismissal is still running here because the manual step of 0.5 s comes afterwards; a
    // callback made directly from the tap would already show as 1.
    EXPECT_EQ (delegate->agreed, 0);
    screen.advance (0.5);
    EXPECT_EQ (delegate->agreed, 1);
    EXPECT_FALSE (delegate->presentedWhenTold);

    // A delegate gone before the dismissal ends hears nothing (and nothing
    // breaks).
    auto third = std::make_shared<AgreementViewController>();
    auto shortLived = std::make_shared<AgreeOnly> (screen.root());
    third->setAgreementDelegate (shortLived);
    screen.root().present (third, true);
    screen.advance (0.5);
    screen.tap ("AgreementAgree");
    // Drops the test's reference between the tap and the end of the dismissal, the moment at which
    // the controller would call its delegate.
    shortLived.reset();
    screen.advance (0.5);
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
}
