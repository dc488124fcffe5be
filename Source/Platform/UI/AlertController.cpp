/*
 * Builds an alert or action sheet from a title, a message and a list of actions, and presents it
 * over the key window's controllers. Actions are collected first; viewDidLoad() then lays out the
 * box with one button for each, so those added after the view has loaded get no button. A tap
 * dismisses the alert and passes the action's handler along. Both show functions present first and
 * place the box afterwards.
 */
#include "AlertController.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Window.h"

namespace ui
{
namespace
{
constexpr double alertWidth = 270.0, buttonHeight = 44.0, textHeight = 84.0;
}

AlertController::AlertController (const juce::String& alertTitle, const juce::String& alertMessage, Style alertStyle)
    : message (alertMessage), style (alertStyle)
{
    title = alertTitle;
    if (style == Style::actionSheet)
        presentationStyle = PresentationStyle::popover;
}

std::shared_ptr<AlertController> AlertController::alert (const juce::String& alertTitle, const juce::String& alertMessage)
{
    return std::make_shared<AlertController> (alertTitle, alertMessage, Style::alert);
}

void AlertController::addAction (Action action)
{
    actionList.push_back (std::move (action));
    // Grows with each action: two give 84 + 2 * 44 = 172 points, the height viewDidLoad() gives
    // the box.
    preferredContentSize = { alertWidth, textHeight + buttonHeight * (double) actionList.size() };
}

// Null until the view has loaded, since the buttons are made there. Of two actions with the same
// title, the first is found.
Button* AlertController::buttonFor (const juce::String& actionTitle) const
{
    for (auto& b : buttons)
        if (b->currentTitle() == actionTitle)
            return b.get();
    return nullptr;
}

std::shared_ptr<View> AlertController::loadView()
{
    auto root = std::make_shared<View>();
    root->identifier = "alert";
    return root;
}

void AlertController::viewDidLoad()
{
    auto root = view();
    const bool sheet = style == Style::actionSheet;
    // Only an alert dims what lies behind it; a sheet is shown as a popover.
    if (! sheet)
        root->setBackgroundColour (juce::Colours::black.withAlpha (0.4f));

    auto box = std::make_shared<View> (Rect (0.0, 0.0, alertWidth, textHeight + buttonHeight * (double) actionList.size()));
    box->identifier = "alert.box";
    box->setBackgroundColour (juce::Colour (0xf0303036));
    box->cornerRadius = 13.0;
    box->clipsToBounds = true;
    root->addSubview (box);

    auto titleLabel = std::make_shared<Label> (Rect (12.0, 12.0, alertWidth - 24.0, 24.0));
    titleLabel->setText (title);
    titleLabel->setFont (Font::system (17.0, true));
    titleLabel->setTextColour (juce::Colours::white);
    titleLabel->setJustification (juce::Justification::centred);
    box->addSubview (titleLabel);

    auto messageLabel = std::make_shared<Label> (Rect (12.0, 38.0, alertWidth - 24.0, textHeight - 44.0));
    messageLabel->setText (message);
    messageLabel->setFont (Font::system (13.0));
    messageLabel->setTextColour (juce::Colours::white);
    messageLabel->setJustification (juce::Justification::centred);
    messageLabel->setNumberOfLines (0);
    box->addSubview (messageLabel);

    // Buttons stack below the text in the order added: the first at 84, the second at 128.
    double y = textHeight;
    for (size_t i = 0; i < actionList.size(); ++i)
    {
        auto& action = actionList[i];
        auto button = std::make_shared<Button> (Rect (0.0, y, alertWidth, buttonHeight));
        button->identifier = "alert.action." + action.title;
        button->setTitle (action.title);
        button->setFont (Font::system (17.0, action.style == ActionStyle::cancel));
        button->setTitleColour (action.style == ActionStyle::destructive ? juce::Colour (0xffff453a) : juce::Colour (0xff0a84ff));
        button->setBackgroundColourForState (juce::Colour (0x30ffffff), Control::highlighted);
        // Captures the index, not the loop's reference, which would dangle if the list grew and
        // moved its actions.
        button->addTarget (Control::touchUpInside, [this, index = i] (Control&, Control::Event)
        {
            auto handler = actionList[index].handler;
            // Dismissing may release the last other owner of this controller; the copied handler
            // and this pointer keep both usable until the call returns.
            auto keep = shared_from_this();
            dismiss (true, handler);
        });
        box->addSubview (button);
        buttons.push_back (button);
        y += buttonHeight;
    }
}

namespace
{
void centreBox (AlertController& alert)
{
    auto* root = alert.getView();
    if (root == nullptr || root->subviews().empty())
        return;
    // viewDidLoad() adds the box as the root's only child, so the first subview is the box.
    auto& box = root->subviews().front();
    // A sheet's box fills the root; an alert's keeps its size and moves to the middle, at (512,
    // 384) in a root of 1024 by 768.
    if (alert.style == AlertController::Style::actionSheet)
        box->setFrame (root->getBounds());
    else
        box->setCenter (root->getBounds().getCentre());
}

ViewController* rootOfKeyWindow()
{
    auto* window = Window::keyWindow();
    return window == nullptr ? nullptr : window->rootViewController();
}
} // namespace

void showAlert (std::shared_ptr<AlertController> alert)
{
    auto* root = rootOfKeyWindow();
    if (alert == nullptr || root == nullptr)
        return;
    // Looks one level up at most: the controller presented by the root, else the root itself.
    // showAlertController() climbs the whole chain instead.
    auto* presenter = root->presentedViewController() != nullptr ? root->presentedViewController() : root;
    alert->popoverSourceView = presenter->getView();
    presenter->present (alert, true);
    centreBox (*alert);
}

void showAlertController (std::shared_ptr<AlertController> alert)
{
    auto* top = rootOfKeyWindow();
    if (alert == nullptr || top == nullptr)
        return;
    // Ends at the controller that presents nothing, so the alert goes on top of everything already
    // presented.
    while (top->presentedViewController() != nullptr)
        top = top->presentedViewController();
    top->present (alert, false);
    centreBox (*alert);
}

} // namespace ui
