/*
 * Fills a reusable row from a genre record and empties it again; the row keeps its own copy of the
 * record, which GenreView reads when the row is tapped.
 */
#include "GenreListCell.h"

#include "Source/streaming/SoundCloud/SoundCloudService.h"

namespace browser
{

void GenreListCell::clear()
{
    ListCell::clear();
    streamGenre.reset();
}

void GenreListCell::setGenreRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::StreamGenre& genre, int)
{
    setProperty (path.section, path.row, editing);
    persistentID = genre.genreID;
    const auto shown = streaming::SoundCloudService::genreDisplayName (genre.name);
    // A name with no display form is shown as stored.
    listName->setText (shown.isNotEmpty() ? shown : genre.name);
    streamGenre = genre;
}

} // namespace browser
