#pragma once

#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/Platform/UI/TableView.h"

#include <map>

namespace settings
{

// The output routing page of a route with more than three output channels:
// a master section and a headphones section, each listing every channel pair
// of the route with the pair in use checked. Choosing a pair moves that
// output there at once (the live device's channel map and the UI manager's
// routing); the other output, when it used that pair, moves to the first
// free pair. Nothing is stored: a route with other channels starts again
// from the device's default assignment.
//
// Threads: the main thread only.
class AudioDeviceSetupView : public ui::View, private ui::TableView::DataSource
{
public:
    using IndexPath = ui::TableView::IndexPath;

    AudioDeviceSetupView (ui::Rect frame, djplay::UiManager& manager);
    ~AudioDeviceSetupView() override;

    // Rebuilds the pairs and the outputs in use from the UI manager's routing.
    void reloadAudioDeviceInfo();
    // reloadAudioDeviceInfo, then the table (after a route change).
    void reload();
    // "MASTER" / "PHONES" on a compact controller's card, else "chC-C+1".
    juce::String createTextForDetailLabelAtIndexPath (IndexPath path) const;
    // The user chose the pair of `path.row` for the output of `path.section`
    // (0 master, 1 headphones).
    void choosePair (IndexPath path);

    std::shared_ptr<ui::TableView> table;
    juce::StringArray sectionNames;
    const int sectionHeaderHeight[2] { 33, 55 };
    const int sectionFooterHeight[2] { 1, 1 };
    // One per channel pair of the route: its port and first channel.
    juce::StringArray audioDeviceNames;
    std::vector<int> audioDeviceChannels;
    // At most one entry each: {port name: first channel} of the pair in use.
    std::map<juce::String, int> masterOut, headphoneOut;

    void layoutSubviews() override;
    juce::String typeName() const override { return "AudioDeviceSetupView"; }

private:
    int numberOfSections (ui::TableView&) override { return 2; }
    int numberOfRows (ui::TableView&, int) override { return audioDeviceNames.size(); }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& tableView, IndexPath path) override;
    double heightForHeader (ui::TableView&, int section) override;
    std::shared_ptr<ui::View> viewForHeader (ui::TableView&, int section) override;
    double heightForFooter (ui::TableView&, int section) override;
    void didSelectRow (ui::TableView&, IndexPath path) override { choosePair (path); }

    djplay::UiManager& manager;
};

} // namespace settings
