/*
 * Hides the new-track button again after each layout by the base view.
 */
#include "AutomixTaglistView.h"

namespace browser
{

void AutomixTaglistView::layoutSubviews()
{
    TaglistView::layoutSubviews();
    hideNewTrackButton();
}

} // namespace browser
