/*
 * Builds one browser tab from a static table: the tab index picks a row holding the caption, the
 * two icons and the restoration identifier. The constructor creates an inner button and then a
 * caption label, and both must exist before selection or layout is touched. A touch inside the
 * button reaches the delegate, which is told which tab was hit; the tab does not select itself, so
 * its owner has to call setSelected.
 */
#include "TabButton.h"

#include "Source/Platform/UI/Image.h"

namespace browser
{

namespace
{
struct TabRow
{
    const char* name;
    const char* normal;
    const char* selected;
    const char* restoration;
};

// The position in this table is the tab index, so reordering rows changes what a stored or passed
// index means. ADD TRACKS names one image for both states, so only its caption colour shows the
// selection.
constexpr TabRow kTabs[] = {
    { "TRACKS", "icon_brws_tab_tracks_1nrm", "icon_brws_tab_tracks_2slc", "BrowseTabTrack" },
    { "ARTISTS", "icon_brws_tab_artists_1nrm", "icon_brws_tab_artists_2slc", "BrowseTabArtist" },
    { "ALBUMS", "icon_brws_tab_albums_1nrm", "icon_brws_tab_albums_2slc", "BrowseTabAlbum" },
    { "GENRE", "icon_brws_tab_genres_1nrm", "icon_brws_tab_genres_2slc", "BrowseTabGenre" },
    { "CHARTS", "icon_brws_tab_SoundCloud_chart_1nrm", "icon_brws_tab_SoundCloud_chart_2slc", "BrowseTabChart" },
    { "ADD TRACKS", "icon_brws_tab_addfile_1nrm", "icon_brws_tab_addfile_1nrm", "BrowseTabAdd" },
    { "PLAYLISTS", "icon_brws_tab_playlists_1nrm", "icon_brws_tab_playlists_2slc", "BrowseTabPlaylist" },
    { "HISTORY", "icon_brws_tab_history_1nrm", "icon_brws_tab_history_2slc", "BrowseTabHistory" },
    { "SUGGESTION", "icon_brws_tab_suggestion_1nrm", "icon_brws_tab_suggestion_2slc", "BrowseTabSuggestion" },
    { "REC LIST", "icon_brws_tab_reclist_1nrm", "icon_brws_tab_reclist_2slc", "BrowseTabRec" },
};

// Gives null outside 0 to 9, which the static name getters turn into an empty string.
const TabRow* rowOf (int index)
{
    return index >= 0 && index < (int) std::size (kTabs) ? &kTabs[index] : nullptr;
}

constexpr double kIconHeight = 25.0, kCaptionHeight = 11.0, kCaptionY = 30.0;
} // namespace

TabButton::TabButton (int type, const TabConfig& config) : tabButtonType (type), tabConfig (config)
{
    createAndAddButton();
    createAndAddNameLabel();
}

// The delegate is a raw pointer that the tab does not own; it is only cleared here.
TabButton::~TabButton() { buttonDelegate = nullptr; }

juce::String TabButton::tabNormalImageName (int index) { auto* r = rowOf (index); return r != nullptr ? r->normal : ""; }
juce::String TabButton::tabSelectedImageName (int index) { auto* r = rowOf (index); return r != nullptr ? r->selected : ""; }
juce::String TabButton::tabName (int index) { auto* r = rowOf (index); return r != nullptr ? r->name : ""; }
juce::String TabButton::tabRestorationIdentifier (int index) { auto* r = rowOf (index); return r != nullptr ? r->restoration : ""; }

void TabButton::createAndAddButton()
{
    button = std::make_shared<ui::Button>();
    // An index without a row has an empty name, and then no image is looked up or set.
    if (const auto normal = tabNormalImageName (tabButtonType); normal.isNotEmpty())
        button->setImage (ui::Image::named (normal), ui::Control::normal);
    if (const auto chosen = tabSelectedImageName (tabButtonType); chosen.isNotEmpty())
        button->setImage (ui::Image::named (chosen), ui::Control::selected);
    // The delegate is read when the touch arrives, so it can be set or cleared after construction.
    button->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) {
        if (buttonDelegate != nullptr)
            buttonDelegate->didOnButton (*this);
    });
    identifier = tabRestorationIdentifier (tabButtonType);
    // The inner button has the same identifier on each tab; the outer view's identifier tells the
    // tabs apart.
    button->identifier = "BrowseChangeTab";
    addSubview (button);
}

void TabButton::createAndAddNameLabel()
{
    nameLabel = std::make_shared<ui::Label>();
    // The label lies over the lower part of the button, so it must let touches through.
    nameLabel->userInteractionEnabled = false;
    nameLabel->setFont (tabConfig.textFont);
    nameLabel->setBackgroundColour (tabConfig.textBackgroundColor);
    nameLabel->setTextColour (tabConfig.normalTextColor);
    nameLabel->setJustification (tabConfig.textAlignment == 1 ? juce::Justification::centred : juce::Justification::centredLeft);
    nameLabel->setText (tabName (tabButtonType));
    addSubview (nameLabel);
}

void TabButton::setSelected (bool isSelected)
{
    button->setSelected (isSelected);
    nameLabel->setTextColour (isSelected ? tabConfig.selectedTextColor : tabConfig.normalTextColor);
}

void TabButton::sendActionsForControlEvents (ui::Control::Event events)
{
    // This check covers only calls made through this method; the target added to the button does
    // not look at the selected state.
    if (! button->isSelected())
        button->sendActions (events);
}

void TabButton::layoutSubviews()
{
    // The icon keeps the top 25 points; the button reaches under the caption.
    button->setFrame ({ 0.0, 0.0, width(), kIconHeight + kCaptionHeight });
    // The caption spans 30 to 41 points from the top, and the button 0 to 36, so they overlap by 6
    // points.
    nameLabel->setFrame ({ 0.0, kCaptionY, width(), kCaptionHeight });
}

} // namespace browser
