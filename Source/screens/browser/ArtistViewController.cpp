/*
 * Picks the bar's buttons from the shared edit state each time they are asked for.
 */
#include "ArtistViewController.h"

#include "EditStateManager.h"

namespace browser
{

std::vector<std::shared_ptr<ui::View>> ArtistViewController::navigationRightButtonItems()
{
    if (EditStateManager::sharedManager().isEditing())
        return { createDoneAddTrackButtonItem(), createCancelAddTrackButtonItem(), createPopHintButtonItem() };
    return { createCloseButtonItem(), createPopHintButtonItem() };
}

} // namespace browser
