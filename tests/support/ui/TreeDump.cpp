/*
 * Writes a view tree as indented text, each parent before its children and siblings in subview
 * order, without laying anything out first, so callers that need current frames must do that
 * themselves.
 */
#include "TreeDump.h"

namespace testkit
{
namespace
{
// Whole values print without decimals and others with two: 10.0 gives 10 and 10.5 gives 10.50.
juce::String number (double v) { return juce::String (v, v == std::floor (v) ? 0 : 2); }

void dumpInto (const ui::View& view, int depth, juce::String& out)
{
    const auto f = view.getFrame();
    out << juce::String::repeatedString ("  ", depth) << view.typeName();
    if (view.identifier.isNotEmpty())
        out << " #" << view.identifier;
    if (view.tag != 0)
        out << " tag " << view.tag;
    out << " (" << number (f.getX()) << ", " << number (f.getY()) << ", " << number (f.getWidth()) << " x "
        << number (f.getHeight()) << ")";
    if (auto text = view.describe(); text.isNotEmpty())
        out << " " << text;
    if (view.isHidden())
        out << " hidden";
    // Full opacity is left out, which keeps ordinary lines short.
    if (view.getAlpha() < 1.0)
        out << " alpha " << number (view.getAlpha());
    if (! view.userInteractionEnabled)
        out << " no-touch";
    out << "\n";
    for (auto& child : view.subviews())
        dumpInto (*child, depth + 1, out);
}
} // namespace

juce::String dumpViewTree (const ui::View& root)
{
    juce::String out;
    dumpInto (root, 0, out);
    return out;
}

} // namespace testkit
