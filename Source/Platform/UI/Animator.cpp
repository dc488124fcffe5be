#include "Animator.h"

#include "Clock.h"

#include <cmath>

namespace ui
{
namespace
{
double shape (View::Curve curve, double t)
{
    switch (curve)
    {
        case View::Curve::linear: return t;
        case View::Curve::easeIn: return t * t;
        case View::Curve::easeOut: return 1.0 - (1.0 - t) * (1.0 - t);
        case View::Curve::easeInOut: break;
    }
    return t * t * (3.0 - 2.0 * t);
}
} // namespace

Animator& Animator::shared()
{
    static Animator animator;
    return animator;
}

Animator::~Animator()
{
    // At exit, an animation still running may hold the last reference to a
    // view (in its completion), and that view's destructor comes back here to
    // remove its own animations: the map is emptied before its entries go.
    // The clock, which may already be gone, is left alone.
    listenerId = 0;
    const auto ending = std::move (running);
    running.clear();
}

void Animator::run (double duration, double delay, View::Curve curve, const std::function<void()>& animations,
                    std::function<void (bool)> completion)
{
    auto group = std::make_shared<Group>();
    group->completion = std::move (completion);

    Collecting context { std::max (0.0, duration), std::max (0.0, delay), curve, group };
    auto* outer = collecting;
    collecting = &context;
    if (animations)
        animations();
    collecting = outer;

    group->started = true;
    if (group->remaining == 0 && group->completion)
    {
        // Nothing animates: the completion still comes, on the next turn of
        // the clock, as the platform does.
        Clock::shared().callAfter (duration + delay, [group] { group->completion (true); });
    }
    updateListener();
}

void Animator::add (View& view, Property property, const Values& from, const Values& to)
{
    // A new animation of a property replaces a running one, which ends
    // unfinished.
    auto range = running.equal_range (&view);
    for (auto it = range.first; it != range.second;)
    {
        if (it->second.property == property)
        {
            auto ended = it->second;
            it = running.erase (it);
            finish (ended, false);
        }
        else
        {
            ++it;
        }
    }
    if (collecting->duration <= 0.0 && collecting->delay <= 0.0)
        return;

    ++collecting->group->remaining;
    running.emplace (&view, Running { property, from, to, Clock::shared().now() + collecting->delay,
                                      collecting->duration, collecting->curve, collecting->group });
}

bool Animator::current (const View& view, Property property, Values& value) const
{
    auto range = running.equal_range (&view);
    for (auto it = range.first; it != range.second; ++it)
    {
        const auto& r = it->second;
        if (r.property != property)
            continue;
        const auto now = Clock::shared().now();
        const auto t = r.duration <= 0.0 ? (now >= r.start ? 1.0 : 0.0)
                                         : juce::jlimit (0.0, 1.0, (now - r.start) / r.duration);
        const auto k = shape (r.curve, t);
        for (size_t i = 0; i < value.size(); ++i)
            value[i] = r.from[i] + (r.to[i] - r.from[i]) * k;
        return true;
    }
    return false;
}

bool Animator::has (const View& view) const { return running.count (&view) > 0; }

void Animator::removeAll (View& view, bool finished)
{
    auto range = running.equal_range (&view);
    std::vector<Running> ended;
    for (auto it = range.first; it != range.second; ++it)
        ended.push_back (it->second);
    running.erase (range.first, range.second);
    for (auto& r : ended)
        finish (r, finished);
    updateListener();
    // Without animations the view showed its model values already.
    if (! ended.empty())
        view.setNeedsDisplay();
}

void Animator::finish (Running& r, bool finished)
{
    auto& group = *r.group;
    group.allFinished = group.allFinished && finished;
    if (--group.remaining == 0 && group.started && group.completion)
    {
        auto completion = std::move (group.completion);
        completion (group.allFinished);
    }
}

void Animator::tick (double now)
{
    std::vector<std::pair<View*, Running>> ended;
    for (auto it = running.begin(); it != running.end();)
    {
        auto* view = const_cast<View*> (it->first);
        if (now >= it->second.start + it->second.duration)
        {
            ended.emplace_back (view, it->second);
            it = running.erase (it);
        }
        else
        {
            view->setNeedsDisplay();
            ++it;
        }
    }
    // An ended animation's view shows its model values from this frame on,
    // and they are not its end values where a setter changed the model
    // while it ran (a jog ring turned on under a pulse jumps to its turn):
    // it asks for them, after where it stood, once the animation is gone.
    for (auto& [view, r] : ended)
        view->setNeedsDisplay();
    for (auto& [view, r] : ended)
        finish (r, true);
    updateListener();
}

void Animator::updateListener()
{
    if (running.empty() && listenerId != 0)
        Clock::shared().removeFrameListener (std::exchange (listenerId, 0));
    else if (! running.empty() && listenerId == 0)
        listenerId = Clock::shared().addFrameListener ([this] (double now) { tick (now); });
}

} // namespace ui
