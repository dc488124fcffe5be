#include "TrackViewController.h"

namespace browser
{

TrackViewController::TrackViewController() : PageBaseViewController (std::make_shared<TrackView>()) {}

void TrackViewController::execUpdateMainDB (const platform::Notification& n)
{
    const AudioID track { (std::int32_t) (int) n.userInfo["audioType"], (std::int64_t) n.userInfo["uniqueID"].operator juce::int64(), 1 };
    trackView().reloadAudioID (track);
}

} // namespace browser
