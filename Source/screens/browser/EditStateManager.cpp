/*
 * One instance, shared by all callers, holds the edit state.
 */
#include "EditStateManager.h"

namespace browser
{

EditStateManager& EditStateManager::sharedManager()
{
    static EditStateManager manager;
    return manager;
}

} // namespace browser
