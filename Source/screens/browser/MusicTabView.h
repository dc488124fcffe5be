#pragma once

#include "DeviceMidiReceiver.h"
#include "TabButton.h"

#include <vector>

namespace browser
{

class MusicTabView;

struct MusicTabViewDelegate
{
    virtual ~MusicTabViewDelegate() = default;
    virtual void didChangeTab (MusicTabView& tabView) = 0;
};

// The tab bar along the browser's bottom: the library button on the left
// (it opens the library pop-up), then the ten tab buttons, of which the
// current library mode (0 My Music, 1 Beatport, 2 SoundCloud, 3 Files) shows
// some. It remembers the last tab and mode (TabState), refuses a streaming
// library until its service is logged in and lets a controller's browse
// knob step through the visible tabs. x positions and widths are design
// points of a 667-point width.
//
// Threads: the main thread.
class MusicTabView : public ui::View, public DeviceMidiReceiver, private TabButtonDelegate
{
public:
    static constexpr double kBarHeight = 49.0;

    MusicTabView();
    ~MusicTabView() override;

    std::shared_ptr<ui::Button> modeChangeButton;
    std::shared_ptr<ui::View> separator;
    int tabModeType = 0;
    TabConfig tabConfig { 0 };
    std::vector<std::shared_ptr<TabButton>> tabButtons;
    MusicTabViewDelegate* tabviewDelegate = nullptr;

    // Applies a library mode; false when a streaming one was refused (the
    // mode then stays as it was).
    bool setTabMode (int mode);
    // Selects the remembered library and tab.
    void restore();
    void setMyMusic() { applyAndShowTracks (0); }
    void setBeatport() { applyAndShowTracks (1); }
    void setSoundCloud() { applyAndShowTracks (2); }
    void setFile() { applyAndShowTracks (3); }
    void setTutorialMode() { applyAndShowTracks (3); }
    // The selected tab's type; 0 when none is selected.
    int currentTab() const;
    static bool isValid (int index) { return index < 10; }
    // The tab types mode `mode` shows.
    static bool isShown (int mode, int type);

    // The library button: opens the library pop-up over the view's
    // controller, pointing at the button.
    void onModeChangeButtonPressed();
    // The pop-up's choice: a library other than the current one that is
    // accepted is stored (streaming ones as My Music) and shows TRACKS.
    void onTabModeSelected (int mode);
    // The pop-up while it is up (null otherwise).
    std::shared_ptr<ui::ViewController> libraryPopUp() const { return popUp.lock(); }

    // A playlist is being filled: REC LIST is off and TRACKS is shown;
    // then every tab is on again and PLAYLISTS is shown.
    void enterTagEdit();
    void exitTagEdit();

    // The controller's browse knob while the tab bar has the focus: closes
    // the pop-up, then steps to the next (value >= 1) or previous visible
    // tab of the library, never onto ADD TRACKS and never around the ends.
    void deviceMidiRotaryValue (int value, int deckNo) override;

    // The library button's picture: the library's icon with a small arrow.
    static ui::Image libraryButtonImage (int mode);

    void layoutSubviews() override;
    juce::String typeName() const override { return "MusicTabView"; }

    void didOnButton (TabButton& button) override;

private:
    void applyAndShowTracks (int mode);
    void select (int type);
    std::weak_ptr<ui::ViewController> popUp;
    void layoutForMode();
    double designX (double v) const;
    double designWidth (double v) const;
};

} // namespace browser
