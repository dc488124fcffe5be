#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/TextView.h"
#include "Source/Platform/UI/ViewController.h"

#include <memory>

namespace shell
{

// Told of the user's choice on the agreement screen, after the screen has
// gone. Both operations are optional: a delegate overrides those it wants.
class AgreementViewControllerDelegate
{
public:
    virtual ~AgreementViewControllerDelegate() = default;
    virtual void didOnAgree() {}
    virtual void didOnCancel() {}
};

// The software licence agreement with "Cancel" and "I Agree". The text is
// the shipped "EULAjp.txt" when the user's first preferred language is
// Japanese, else "EULAen.txt". Nothing is remembered: the screen asks again
// every time it is shown.
//
// Threads: the main thread only.
class AgreementViewController : public ui::ViewController
{
public:
    // Builds the whole screen.
    AgreementViewController();
    ~AgreementViewController() override;

    // Not retained: a delegate that is gone by the time the screen has been
    // dismissed hears nothing.
    void setAgreementDelegate (std::weak_ptr<AgreementViewControllerDelegate> delegate);
    std::weak_ptr<AgreementViewControllerDelegate> agreementDelegate() const { return delegate; }

    // The bytes of the agreement text of the user's language (empty when the
    // file cannot be read).
    static juce::MemoryBlock EULAdata();

    // The buttons' actions: dismiss (animated), then tell the delegate.
    void onAgree();
    void onCancel();

    // Places every view in the root view's bounds less the safe area.
    void viewWillLayoutSubviews();

    // Insets kept clear of controls (points); a desktop window has none.
    juce::BorderSize<double> safeAreaInsets;

    std::shared_ptr<ui::Label> topTitle, subTitle1;
    std::shared_ptr<ui::TextView> agreementView;
    std::shared_ptr<ui::View> titleBorder, buttonHBorder, buttonVBorder;
    std::shared_ptr<ui::Button> cancelButton, agreeButton;

protected:
    std::shared_ptr<ui::View> loadView() override;

private:
    class RootView;
    void dismissThenTell (void (AgreementViewControllerDelegate::*choice)());

    std::weak_ptr<AgreementViewControllerDelegate> delegate;
};

} // namespace shell
