#include "DeckDJSystemNotifyChangeConnectedDevice.h"

#include "BpmEditView.h"
#include "CautionAlert.h"
#include "DeckButton_DisplayMode.h"
#include "DeckButton_PerfAndCtrl.h"
#include "DeckDJSystemNotifyMidi.h"
#include "HorizontalWaveView.h"
#include "JogHeaderView.h"
#include "JogFennickcView.h"
#include "JogMainViewController.h"
#include "JogWbView.h"
#include "JogWcView.h"
#include "JogaView.h"
#include "JogbCommonView.h"
#include "PerformanceTikoView.h"
#include "TempoEditView.h"
#include "TransitionFxViewController.h"
#include "VerticalWaveView.h"
#include "layouts/JogTikocView.h"
#include "layouts/JogbView.h"
#include "layouts/JogcView.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"

namespace deck
{

namespace
{
using Connected = DeckDJSystemNotifyChangeConnectedDevice;

// The known models: name, type, counter stem, caution, caution name key.
struct Model
{
    const char* name;
    int type;
    const char* counter;
    int caution;
    const char* nameKey;
};
constexpr Model kModels[] = {
    { "KZT-Tiko4", 1, "KZT_Tiko4", 1027, "SettingTiko4Web" },
    { "BRENMAR KZT-Tiko3", 2, "KZT_Tiko3", 1027, "SettingTiko3Web" },
    { "KZT-410", 3, "KZT_410", 1028, "TutorialSetup_01Button02" },
};

const Model* modelOf (const juce::String& name)
{
    for (const auto& model : kModels)
        if (name == model.name)
            return &model;
    return nullptr;
}

// The stored "User" counter of a stem reads 0 (a missing one does not).
bool userCounterAtZero (const JogMainViewController& screen, const juce::String& stem)
{
    if (! screen.shellHooks.usageCounters)
        return false;
    const auto counters = screen.shellHooks.usageCounters ("Controller");
    const auto* values = counters.getDynamicObject();
    const auto key = juce::Identifier (stem + " User");
    return values != nullptr && values->hasProperty (key) && (juce::int64) values->getProperty (key) == 0;
}

void countConnection (JogMainViewController& screen, const juce::String& stem, bool connect)
{
    if (! connect)
    {
        screen.saveUsageEvent ("Controller", "No Controller Frequency", {}, 0);
        return;
    }
    if (userCounterAtZero (screen, stem))
        screen.saveUsageEvent ("Controller", stem + " User", {}, 0);
    screen.saveUsageEvent ("Controller", stem + " Frequency", {}, 0);
}

bool compactLayout (const JogMainViewController& screen)
{
    return screen.TikoConnect_ && (screen.ConnectDeviceType_ == 1 || screen.ConnectDeviceType_ == 2);
}

void setHeight (ui::View* view, double height)
{
    if (view != nullptr)
        view->setFrame (view->getFrame().withHeight (height));
}

void setHidden (ui::View* view, bool hidden)
{
    if (view != nullptr)
        view->setHidden (hidden);
}

// A splash image view, transparent, of the image's size.
std::shared_ptr<ui::ImageView> splashImage (ui::View& parent, const char* name)
{
    auto view = std::make_shared<ui::ImageView>();
    view->image = ui::Image::named (name);
    const auto size = view->image->size();
    view->setFrame ({ 0.0, 0.0, size.width, size.height });
    view->setAlpha (0.0);
    view->userInteractionEnabled = false;
    parent.addSubview (view);
    return view;
}
} // namespace

int DeckDJSystemNotifyChangeConnectedDevice::deviceType (const juce::String& name)
{
    const auto* model = modelOf (name);
    return model != nullptr ? model->type : 4;
}

juce::String DeckDJSystemNotifyChangeConnectedDevice::getCautionDeviceName (const juce::String& name)
{
    const auto* model = modelOf (name);
    return model != nullptr ? platform::LocalizedString::get (model->nameKey) : juce::String();
}

void DeckDJSystemNotifyChangeConnectedDevice::changeConnectedDevice (JogMainViewController& screen, const juce::String& name, bool connect)
{
    if (auto* tutorial = dynamic_cast<JogMainViewController::TutorialConnection*> (screen.tutorialView_.get()))
        if (tutorial->holdConnectionChange (name, connect))
            return;
    changeConnectedDevice2 (screen, name, connect);
}

void DeckDJSystemNotifyChangeConnectedDevice::changeConnectedDevice2 (JogMainViewController& screen, const juce::String& name, bool connect)
{
    if (connect)
        PreferenceManager::sharedManager().updateConnectedDevice (name);
    const auto* model = modelOf (name);
    if (! connect && model != nullptr && screen.tutorialView_ == nullptr
        && ! (screen.controllerHooks.firmwareUpdateRunning && screen.controllerHooks.firmwareUpdateRunning()))
        if (model->type != 3 || ! screen.isDisconnectOperation_)
            CautionAlert::show (model->caution);

    if (model == nullptr)
    {
        countConnection (screen, "Unknown", connect);
        screen.ConnectDeviceType_ = connect ? 4 : 0;
        return;
    }
    countConnection (screen, model->counter, connect);
    // A splash still running belongs to an earlier event: this one decides.
    cancelDeviceLaunch (screen);
    if (screen.DeckBtnPerfAndCtrl != nullptr)
    {
        screen.DeckBtnPerfAndCtrl->closeTikoControllerView (1);
        screen.DeckBtnPerfAndCtrl->closeTikoControllerView (2);
        screen.DeckBtnPerfAndCtrl->performanceHidden (2);
    }
    screen.TikoConnect_ = connect;
    screen.ConnectDeviceType_ = connect ? model->type : 0;
    if (auto* tutorial = dynamic_cast<JogMainViewController::TutorialConnection*> (screen.tutorialView_.get()); tutorial != nullptr && compactLayout (screen))
        tutorial->compactControllerConnected();
    if (screen.TikoConnect_ && model->type != 2)
        showDeviceLaunch (screen, model->type);
    else
        deviceConnect (screen);
    platform::NotificationCenter::defaultCenter().post (screen.TikoConnect_ ? "DeviceNotificationConnected"
                                                                            : "DeviceNotificationDisconnectController");
}

void DeckDJSystemNotifyChangeConnectedDevice::cancelDeviceLaunch (JogMainViewController& screen)
{
    ++screen.connectGeneration_;
    if (auto splash = std::exchange (screen.window, nullptr))
    {
        splash->removeFromSuperview();
    }
}

void DeckDJSystemNotifyChangeConnectedDevice::showDeviceLaunch (JogMainViewController& screen, int type)
{
    cancelDeviceLaunch (screen);
    auto* root = screen.getView();
    if (root == nullptr)
        return;
    ui::View* host = root->window() != nullptr ? (ui::View*) root->window() : root;
    auto splash = std::make_shared<ui::View> (host->getBounds());
    splash->identifier = "DeviceLaunch";
    screen.window = splash;
    host->addSubview (splash);

    auto content = std::make_shared<ui::View> (splash->getBounds());
    content->setBackgroundColour (juce::Colours::black);
    content->setAlpha (0.0);
    splash->addSubview (content);
    const double W = root->width(), H = root->height(), d = H * 5.0 / 96.0;
    const double lineWidth = shell::SizeCompatibility::SizeMake (50.0, 0.0).width;
    const double edge = shell::SizeCompatibility::SizeMake (0.0, 80.0).height;
    auto line = splashImage (*content, "img_splash_line");
    line->setFrame ({ (W - lineWidth) / 2.0, (H - line->height()) / 2.0, lineWidth, line->height() });
    auto logo = splashImage (*content, "img_splash_qamo_small");
    logo->setFrame (logo->getFrame().withPosition ((W - logo->width()) / 2.0, edge - d));
    auto picture = splashImage (*content, type == 1 ? "img_splash_tiko" : "img_splash_kzt410");
    picture->setFrame (picture->getFrame().withPosition ((W - picture->width()) / 2.0, H - edge - picture->height() + d));

    // Each step runs only while this splash is the screen's current one.
    auto* jmvc = &screen;
    const auto generation = screen.connectGeneration_;
    const auto current = [jmvc, generation] { return jmvc->connectGeneration_ == generation && jmvc->window != nullptr; };
    const juce::String firmwareName = type == 1 ? "KZT-Tiko4" : "KZT-410";
    const auto finish = [jmvc, current, firmwareName] {
        if (! current())
            return;
        if (auto shown = std::exchange (jmvc->window, nullptr))
            shown->removeFromSuperview();
        deviceConnect (*jmvc);
        if (jmvc->controllerHooks.firmwareCheck)
            jmvc->controllerHooks.firmwareCheck (1, firmwareName);
    };
    const auto fadeOut = [current, content, finish] {
        if (current())
            ui::View::animate (kSplashFadeOut, 0.0, ui::View::Curve::easeOut, [content] { content->setAlpha (0.0); },
                               [finish] (bool) { finish(); });
    };
    const auto hold = [current, fadeOut] (bool) {
        if (current())
            ui::Clock::shared().callAfter (kSplashHold, fadeOut);
    };
    const auto pictures = [current, logo, picture, d, hold] (bool) {
        if (! current())
            return;
        ui::View::animate (kSplashPictures, 0.0, ui::View::Curve::easeInOut, [logo, picture, d] {
            logo->setAlpha (1.0);
            picture->setAlpha (1.0);
            logo->setFrame (logo->getFrame().translated (0.0, d));
            picture->setFrame (picture->getFrame().translated (0.0, -d));
        }, hold);
    };
    const auto widen = [current, line, W, pictures] (bool) {
        if (! current())
            return;
        ui::View::animate (kSplashLine, 0.0, ui::View::Curve::easeInOut, [line, W] {
            line->setAlpha (1.0);
            line->setFrame ({ 0.0, line->y(), W, line->height() });
        }, pictures);
    };
    ui::View::animate (kSplashFadeIn, 0.0, ui::View::Curve::easeInOut, [content] { content->setAlpha (1.0); }, widen);
}

void DeckDJSystemNotifyChangeConnectedDevice::deviceConnect (JogMainViewController& screen)
{
    const bool connected = screen.TikoConnect_;
    const bool compact = compactLayout (screen);
    const bool entry = connected && ! compact;
    screen.stopZoomWaveUpdate();
    if (! entry)
    {
        screen.zoomWaves.prepareLayout ((int) screen.DisplayMode_);
        // The slicers' units: 4 in the vertical layout, else 8; sent only
        // when the deck's last one differs.
        const int units = screen.DisplayMode_ == 2 ? 4 : 8;
        auto* facade = screen.getDJSystemFunction_();
        for (int deck = 0; deck < 2 && facade != nullptr; ++deck)
            if (auto* player = facade->getPlayer (deck); player != nullptr && player->getSlicer() != nullptr
                                                          && screen.slicerUnitsSent_[(size_t) deck] != units)
                if (player->getSlicer()->setUnitNum (units))
                    screen.slicerUnitsSent_[(size_t) deck] = units;
    }

    // The deck area's height.
    const double H = screen.geometry().screenSize.height;
    if (! entry)
    {
        const double area = H * (compact ? 251.0 : 218.0) / 375.0;
        for (auto* view : { screen.JogbView_.get(), screen.VerticalWaveView_.get(), screen.HorizontalWaveView_.get(),
                            screen.TempoEditView1_.get(), screen.TempoEditView2_.get(), (ui::View*) screen.BpmEditView1_.get(),
                            (ui::View*) screen.BpmEditView2_.get() })
            setHeight (view, area);
        const double strip = H * (compact ? 288.0 : 218.0) / 375.0;
        setHeight (screen.JogbCommonView1_.get(), strip);
        setHeight (screen.JogbCommonView2_.get(), strip);
        for (int deckNumber : { 1, 2 })
        {
            if (auto* tempo = screen.tempoPanel (deckNumber))
                tempo->resizeObject (deckNumber);
            if (auto& bpm = deckNumber == 1 ? screen.BpmEditView1_ : screen.BpmEditView2_)
                bpm->resizeObject (deckNumber);
        }
    }

    // Panels and controls.
    if (! connected)
        for (auto* view : { screen.JogWbView1_.get(), screen.JogWbView2_.get(), screen.JogWcView1_.get(), screen.JogWcView2_.get() })
            setHidden (view, true);
    for (int deckNumber : { 1, 2 })
        if (auto* strip = (deckNumber == 1 ? screen.JogbCommonView1_ : screen.JogbCommonView2_).get())
        {
            if (compact)
                setHidden (strip->ControllerBtn_.get(), false);
            else if (! connected && strip->ControllerBtn_ != nullptr)
            {
                strip->ControllerBtn_->setHidden (true);
                strip->ControllerBtn_->setBackgroundImage (ui::Image::named ("btn_round38_1nrm.png"));
                strip->ControllerView_->image = ui::Image::named (deckNumber == 1 ? "icon_tiko1_1nrm.png" : "icon_tiko2_1nrm.png");
            }
            setHidden (strip->CfxSettingView_.get(), ! entry);
            setHidden (strip->CfxSettingBtn_.get(), ! entry);
        }
    setHidden (screen.JogTikocView_.get(), ! compact);
    if (compact)
    {
        for (auto* view : { screen.JogWbView1_.get(), screen.JogWbView2_.get() })
            if (auto* panel = dynamic_cast<JogWbView*> (view))
                panel->updateFxPad();
        for (auto* view : { screen.JogWcView1_.get(), screen.JogWcView2_.get() })
            if (auto* panel = dynamic_cast<JogWcView*> (view))
                panel->tiko4ISOMode();
    }
    if (screen.DeckBtnPerfAndCtrl != nullptr)
    {
        if (entry)
            screen.DeckBtnPerfAndCtrl->connectedCtrlAction = true;
        else if (! connected)
            screen.DeckBtnPerfAndCtrl->connectedCtrlAction = false;
    }
    if (! entry)
    {
        if (screen.JogaView_ != nullptr)
            screen.JogaView_->resizeObject (compact, false);
        for (auto* layout : { (ZoomWaveLayoutView*) screen.zoomWaves.HorizontalWaveView_.get(),
                              (ZoomWaveLayoutView*) screen.zoomWaves.VerticalWaveView_.get() })
            if (layout != nullptr)
                layout->resizeObject (compact ? 1 : 0, false);
    }
    if (auto* jog = screen.jogWheels())
        jog->resizeObject (connected, false);
    for (auto* strip : { screen.JogbCommonView1_.get(), screen.JogbCommonView2_.get() })
        if (strip != nullptr)
            strip->resizeObject (connected, false);
    setHidden (screen.JogcView_.get(), connected);
    setHidden (screen.JogFennickcView_.get(), ! entry);
    if (entry && screen.JogFennickcView_ != nullptr)
        screen.JogFennickcView_->resetToHotCue();

    if (entry)
    {
        const auto stored = platform::UserDefaults::standard().integerForKey ("FENNICK_DISPLAY_MODE");
        if (auto& modes = screen.DeckBtnDisplayMode)
        {
            if (stored == 0)
                modes->btnJogDidPush();
            else if (stored == 2)
                modes->btnVerticalWaveDidPush();
            else
                modes->btnHorizontalWaveDidPush();
        }
    }
    if (connected)
        for (int deckNumber : { 1, 2 })
            if (auto* panel = screen.tikoPanel (deckNumber))
            {
                panel->setFrame (shell::SizeCompatibility::RectMake_SafeArea (92.5f, 89.5f, 482.0f, compact ? 246.0f : 213.0f, { 667.0, 375.0 }));
                panel->reSizeView (false);
            }
    if (! connected)
    {
        DeckDJSystemNotifyMidi::deviceHotCueDidPush (screen, true, false, 0);
        DeckDJSystemNotifyMidi::deviceHotCueDidPush (screen, true, false, 1);
        TransitionFxViewController::applySavedEffect (screen);
    }

    if (screen.JogHeaderView_ != nullptr && screen.JogHeaderView_->deviceIcon_ != nullptr)
        screen.JogHeaderView_->deviceIcon_->setHidden (! (screen.ConnectDeviceType_ >= 1 && screen.ConnectDeviceType_ <= 3));
    vqxfrm::LogSink::write (std::string ("Deck screen: the ") + (compact ? "compact" : entry ? "entry" : "standalone") + " layout is set");
    std::weak_ptr<JogMainViewController> weak = JogMainViewController::sharedInstance();
    ui::Clock::shared().callAfter (0.1, [weak] {
        if (auto shown = weak.lock())
            shown->startZoomWaveUpdate();
    });
}

} // namespace deck
