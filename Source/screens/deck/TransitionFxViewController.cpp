#include "TransitionFxViewController.h"

#include "JogMainViewController.h"
#include "layouts/JogcView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/Platform/UI/Button.h"

namespace deck
{

const std::array<const char*, TransitionFxViewController::kCount>& TransitionFxViewController::names()
{
    static const std::array<const char*, kCount> table { "ROLL CUT IN",      "NOISE ECHO CUT IN", "NOISE SPIN CUT IN", "ROLL MIX",
                                                         "NOISE ECHO MIX",   "NOISE SPIN MIX",    "ECHO OUT CUT IN",   "ECHO SPIN CUT IN",
                                                         "ECHO OUT MIX",     "ECHO SPIN MIX",     "FILTER MIX" };
    return table;
}

int TransitionFxViewController::indexOf (const juce::String& name)
{
    const auto& table = names();
    for (int i = 0; i < kCount; ++i)
        if (name == table[(std::size_t) i])
            return i;
    return -1;
}

void TransitionFxViewController::chgEffect (JogMainViewController& screen, int index)
{
    index = std::max (0, index);
    if (index >= kCount)
        return;
    if (auto* panel = screen.centrePanel(); panel != nullptr && panel->TransitionBtn_ != nullptr)
        panel->TransitionBtn_->setTitle (names()[(std::size_t) index]);
    if (auto* facade = screen.getDJSystemFunction_())
        if (auto* transition = facade->getUiManager().getTransition())
            transition->selectTransitionFx (index);
}

} // namespace deck
