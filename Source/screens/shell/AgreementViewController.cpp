/*
 * Builds the licence screen in code and passes on the user's answer. The constructor makes the
 * labels, the text, the buttons and the hairlines and adds them to the root view without frames.
 * Frames come from viewWillLayoutSubviews, which RootView calls whenever it lays out, so a change
 * of size places everything anew. Both buttons end in dismissThenTell, which closes the screen
 * first and calls the delegate from the completion.
 */
#include "AgreementViewController.h"

#include "AppFont.h"
#include "Palette.h"
#include "Texts.h"

#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/settings/LocaleLanguage.h"

namespace shell
{

namespace
{
// The shipped files' numbers.
constexpr int kJapaneseText = 1, kEnglishText = 2;

// The size `label`'s text needs, wrapped by words, within `limit`.
ui::Size fittedSize (const ui::Label& label, ui::Size limit)
{
    // The text is laid out off screen in the label's own font at the limit's width; the longest
    // line then gives the width.
    juce::AttributedString text;
    text.append (label.getText(), label.getFont());
    text.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    layout.createLayout (text, (float) limit.width);
    double width = 0.0;
    for (int i = 0; i < layout.getNumLines(); ++i)
        width = std::max (width, (double) layout.getLine (i).getLineBoundsX().getLength());
    // Rounding up keeps a fraction of a point from forcing one more wrap, and the cap comes after
    // it: 212.3 wide within 260 gives 213, while 120 high within 100 gives 100.
    return { std::min (std::ceil (width), limit.width), std::min ((double) std::ceil (layout.getHeight()), limit.height) };
}

// The handler keeps a copy of `action` and drops the control and the event. The callers' actions
// hold a plain `this`, so a button must not fire once its screen is destroyed.
std::shared_ptr<ui::Button> makeButton (const juce::String& title, const juce::String& identifier,
                                        std::function<void()> action)
{
    auto button = std::make_shared<ui::Button>();
    button->identifier = identifier;
    button->setTitle (title);
    button->setFont (AppFont::fontWithFontID (1, ui::Screen::calcWidth (17.0)));
    button->setTitleColour (Palette::link);
    button->addTarget (ui::Control::touchUpInside, [action] (ui::Control&, ui::Control::Event) { action(); });
    return button;
}

std::shared_ptr<ui::View> makeBorder()
{
    auto border = std::make_shared<ui::View>();
    border->setBackgroundColour (Palette::agreementText);
    return border;
}
} // namespace

// Lays the screen out before its subviews lay out.
class AgreementViewController::RootView : public ui::View
{
public:
    explicit RootView (AgreementViewController& screen) : owner (screen) {}
    void layoutSubviews() override { owner.viewWillLayoutSubviews(); }
    juce::String typeName() const override { return "AgreementView"; }

private:
    // A plain reference, so this view must not be laid out after its controller has been
    // destroyed.
    AgreementViewController& owner;
};

AgreementViewController::AgreementViewController()
{
    presentationStyle = PresentationStyle::fullScreen; // a form sheet on the phone
    auto root = view();
    root->setBackgroundColour (Palette::white);

    topTitle = std::make_shared<ui::Label>();
    topTitle->setFont (AppFont::fontWithFontID (1, ui::Screen::calcWidth (17.0)));
    topTitle->setText (Texts::get ("AgreementTitle"));
    topTitle->setTextColour (Palette::black);
    topTitle->setJustification (juce::Justification::centred);
    topTitle->setBackgroundColour (Palette::white);

    subTitle1 = std::make_shared<ui::Label>();
    subTitle1->setFont (AppFont::fontWithFontID (0, ui::Screen::calcWidth (14.0)));
    subTitle1->setText (Texts::get ("AgreementLicense"));
    subTitle1->setTextColour (Palette::black);
    subTitle1->setNumberOfLines (0);
    subTitle1->setJustification (juce::Justification::centred);
    subTitle1->setBackgroundColour (Palette::white);

    agreementView = std::make_shared<ui::TextView>();
    agreementView->identifier = "AgreementText";
    agreementView->setFont (AppFont::fontWithFontID (0, ui::Screen::calcWidth (12.0)));
    agreementView->setTextColour (Palette::agreementText);
    agreementView->setBackgroundColour (Palette::white);
    const auto text = EULAdata();
    // The length is passed along because the bytes need not end in a zero. An empty block gives an
    // empty text, and the screen still opens.
    agreementView->setText (juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) text.getSize()));

    cancelButton = makeButton (Texts::get ("CommonButtunCancel"), "AgreementCancel", [this] { onCancel(); });
    agreeButton = makeButton (Texts::get ("AgreementIAgree"), "AgreementAgree", [this] { onAgree(); });

    titleBorder = makeBorder();
    buttonHBorder = makeBorder();
    buttonVBorder = makeBorder();

    // The borders are added after the title so that they lie over it: the title's white background
    // reaches down to T + 44 and would otherwise cover the line that starts at T + 43.5.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>> { topTitle, subTitle1, agreementView, cancelButton,
                                                                             agreeButton, titleBorder, buttonHBorder,
                                                                             buttonVBorder })
        root->addSubview (v);
}

AgreementViewController::~AgreementViewController()
{
    // This drops only the screen's own weak reference. A dismissal already under way carries its
    // own copy and can still deliver the answer.
    delegate.reset();
}

std::shared_ptr<ui::View> AgreementViewController::loadView()
{
    return std::make_shared<RootView> (*this);
}

void AgreementViewController::setAgreementDelegate (std::weak_ptr<AgreementViewControllerDelegate> newDelegate)
{
    delegate = std::move (newDelegate);
}

juce::MemoryBlock AgreementViewController::EULAdata()
{
    // Every language but Japanese gets the English text. No screen is needed to ask, as the method
    // is static.
    const auto number = LocaleLanguage::isEqual (LocaleLanguage::japanese) ? kJapaneseText : kEnglishText;
    return db::BundleFiles::bundleFile (number).value_or (juce::MemoryBlock());
}

void AgreementViewController::onAgree()
{
    // The pointer names the base class's operation, but the call through it is virtual: the
    // delegate's override runs, or the empty default if there is none.
    dismissThenTell (&AgreementViewControllerDelegate::didOnAgree);
}

void AgreementViewController::onCancel()
{
    dismissThenTell (&AgreementViewControllerDelegate::didOnCancel);
}

// The completion captures the weak pointer and the choice by value and not `this`, so it does not
// depend on the screen still existing when it runs.
void AgreementViewController::dismissThenTell (void (AgreementViewControllerDelegate::*choice)())
{
    // The completion runs once the screen is off the window; the delegate
    // is looked up then, so one that went meanwhile is not called.
    dismiss (true, [weakDelegate = delegate, choice]
    {
        // The locked pointer keeps the delegate alive until its method has returned.
        if (auto told = weakDelegate.lock())
            ((*told).*choice)();
    });
}

void AgreementViewController::viewWillLayoutSubviews()
{
    auto* root = getView();
    const double W = root->width(), H = root->height();
    const double T = safeAreaInsets.getTop(), L = safeAreaInsets.getLeft(), B = safeAreaInsets.getBottom(),
                 R = safeAreaInsets.getRight();
    const double E = W - L - R;
    // The subtitle is measured before any frame is set, since its height moves the top of the
    // agreement text and shortens it.
    const auto fitted = fittedSize (*subTitle1, { E - 60.0, 100.0 });

    topTitle->setFrame ({ L, T, E, 44.0 });
    titleBorder->setFrame ({ 0.0, T + 43.5, W, 0.5 });
    subTitle1->setFrame ({ L + 30.0, T + 77.0, fitted.width, fitted.height });
    // The fitted height moves the top down and cuts the height by as much, so the bottom edge
    // stays at H - B - 66. With H = 667, no insets and a subtitle 40 high, the text starts at 153,
    // is 448 high and ends at 601, which is 10.5 points above the line at 611.5.
    agreementView->setFrame ({ L + 15.0, T + 77.0 + fitted.height + 36.0, E - 30.0,
                               H - 102.0 - (B + fitted.height + T + 77.0) });
    buttonHBorder->setFrame ({ 0.0, H - 55.5 - B, W, 0.5 });
    buttonVBorder->setFrame ({ W / 2.0, H - (B + 55.0), 0.5, B + 55.0 });
    // Each button gives up the side inset at its outer edge only, so both meet at W / 2 under the
    // vertical line: with W = 800 and L = 20, Cancel runs from 20 for 380 points to 400.
    cancelButton->setFrame ({ L, H - (B + 55.0), W / 2.0 - L, 33.0 });
    agreeButton->setFrame ({ W / 2.0, H - (B + 55.0), W / 2.0 - R, 33.0 });
}

} // namespace shell
