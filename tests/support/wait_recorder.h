#pragma once
// Stands alone for the tests of every folder that watch a wait shown: what
// the windows would show of a wait on the program's thread, and the user's
// answer.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/db/waits.h"

// The last wait shown that waited for `what`, or null: what a test judges of
// a wait behind something, whatever was shown after it (a moment's wait for
// the server's answer on a busy machine).
inline const db::WaitState *lastShownOf(const std::vector<db::WaitState> &shown, db::WaitFor what)
{
    const auto at = std::find_if(shown.rbegin(), shown.rend(), [what](const db::WaitState &w) { return w.what == what; });
    return at == shown.rend() ? nullptr : &*at;
}

struct RecordingDisplay : db::WaitDisplay {
    std::vector<db::WaitState> shown;
    bool giveUp = false;  // pressed wherever the window offers it
    bool show(const db::WaitState &wait) override
    {
        shown.push_back(wait);
        return giveUp && wait.canGiveUp;
    }
    void hide() override {}
};

// Runs `events` once, as the events a wait shown lets through (the first
// time the wait is shown); gives nothing up.
struct EventsInsideWait : db::WaitDisplay {
    std::function<void()> events;
    bool show(const db::WaitState &) override
    {
        if (events)
            std::exchange(events, nullptr)();
        return false;
    }
    void hide() override {}
};
