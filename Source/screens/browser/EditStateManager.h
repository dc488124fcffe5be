#pragma once

namespace browser
{

// Whether a playlist is being filled from the browser's tabs: state 0 idle,
// 1 editing; any non-zero state counts as editing.
//
// Threads: made once on first use; used on the main thread.
struct EditStateManager
{
    static EditStateManager& sharedManager();

    int state = 0;
    void startEdit() { state = 1; }
    void endEdit() { state = 0; }
    bool isEditing() const { return state != 0; }
};

} // namespace browser
