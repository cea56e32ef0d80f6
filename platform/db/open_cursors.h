#pragma once
// The cursors open on this thread, let go where they would stand in the
// way of this thread's own work.

namespace db {

struct OpenCursors {
    // The file's cursors not being read, on another engine handle than
    // `handle`: a writer of this thread would wait for them in vain. True
    // when any was let go.
    static bool releaseFileCursorsExcept(void *handle);
    // The server's: a save of this program lets go of its own, so a list
    // reads the rest as the save left it.
    static void releaseServerCursors();
};

} // namespace db
