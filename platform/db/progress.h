#pragma once
// How far a long step has gone, for the window that shows it. The step
// calls back now and then; the window answers whether to go on.

#include <QString>

#include <functional>

namespace db {

struct Progress {
    QString step;       // what is being done ("壓縮資料庫", a table's name)
    qint64 done = 0;    // within the step
    qint64 total = 0;   // 0: not known
    int part = 0;       // the step's number among `parts` (1-based); 0: a single step
    int parts = 0;
    bool canCancel = true;  // false once the new content is going in
};

// Returns false when the user asked to stop; a step that can no longer be
// stopped goes on regardless.
using ProgressFn = std::function<bool(const Progress &)>;

// Calls `fn` when there is one; true (go on) when there is none.
inline bool report(const ProgressFn &fn, const Progress &p) { return !fn || fn(p); }

} // namespace db
