// The deck screen's side of the centre panel and the deck sliders: the
// panel itself and the crossfader's arrival at an end.

#include "JogMainViewController.h"

#include "layouts/JogcView.h"

namespace deck
{

JogcView* JogMainViewController::centrePanel() const
{
    return dynamic_cast<JogcView*> (JogcView_.get());
}

void JogMainViewController::dragCrossFaderToEdgeWithValue (double value)
{
    if (crossFaderEdgeHandler)
        crossFaderEdgeHandler (value);
}

} // namespace deck
