#pragma once

#include "ChartView.h"
#include "GenreViewController.h"

namespace browser
{

// The CHARTS page: the genre page over a ChartView (SoundCloud).
//
// Threads: the main thread.
class ChartViewController : public GenreViewController
{
public:
    ChartViewController() : GenreViewController (std::make_shared<ChartView>()) {}
};

} // namespace browser
