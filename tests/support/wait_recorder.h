#pragma once
// Stands alone for the tests of every folder that watch a wait shown: what
// the windows would show of a wait on the program's thread, and the user's
// answer.

#include <vector>

#include "platform/db/waits.h"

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
