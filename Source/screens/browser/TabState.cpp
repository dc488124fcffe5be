/*
 * Reads and writes the two stored tab numbers through one tolerant reader, so a caller gets either
 * a number or kNone.
 */
#include "TabState.h"

namespace browser
{

namespace
{
int readInt (platform::UserDefaults& defaults, const char* key)
{
    const auto value = defaults.objectForKey (key, TabState::kNone);
    // A value of another type, such as a string, counts as nothing stored; a double like 2.7 is
    // cut to 2.
    return value.isInt() || value.isInt64() || value.isDouble() ? (int) value : TabState::kNone;
}
} // namespace

int TabState::readCurrentTab (platform::UserDefaults& defaults) { return readInt (defaults, kTabKey); }
int TabState::readCurrentTabMode (platform::UserDefaults& defaults) { return readInt (defaults, kModeKey); }

void TabState::writeCurrentTab (int tab, platform::UserDefaults& defaults) { defaults.setInteger (tab, kTabKey); }
void TabState::writeCurrentTabMode (int mode, platform::UserDefaults& defaults) { defaults.setInteger (mode, kModeKey); }

} // namespace browser
