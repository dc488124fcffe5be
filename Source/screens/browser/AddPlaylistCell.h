#pragma once

#include "BaseTableViewCell.h"

#include "Source/Platform/UI/Button.h"

namespace browser
{

// The first row of the library's playlists where new ones can be made: one
// wide button ("Browse_CreateNewPlaylist") whose touch the playlists page
// connects to its name prompt.
//
// Threads: the main thread.
class AddPlaylistCell : public BaseTableViewCell
{
public:
    explicit AddPlaylistCell (const juce::String& reuseIdentifier);

    std::shared_ptr<ui::Button> addButton;

    void layoutSubviews() override;
    juce::String typeName() const override { return "AddPlaylistCell"; }
};

} // namespace browser
