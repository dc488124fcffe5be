#pragma once

#include "ListCell.h"

namespace browser
{

// A streaming genre's row: its display name (SoundCloud's slugs such as
// "deephouse" read "Deep House"; any other name as it is) and the genre.
//
// Threads: the main thread.
class GenreListCell : public ListCell
{
public:
    explicit GenreListCell (const juce::String& reuseIdentifier) : ListCell (reuseIdentifier) {}

    std::optional<db::StreamGenre> streamGenre;

    void clear();
    void setGenreRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::StreamGenre& genre, int tableType);
    juce::String typeName() const override { return "GenreListCell"; }
};

} // namespace browser
