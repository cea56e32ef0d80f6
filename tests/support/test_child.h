#pragma once
// A part of a test that runs in a program of its own: the other workstation
// saving while the test repairs, a maintenance tool the test kills midway,
// a run on a server cluster of its own. It is a body of the test program,
// run as the only test when the program is started with
// --marovel-child=<name> (its assertions report as a test's do, "[  PASSED  ]"
// and the exit code), and never listed or run as a test otherwise.
//
//   MAROVEL_TEST_CHILD(SavingWorkstation) { ... ASSERT_TRUE(...); ... }
//   process.start(QCoreApplication::applicationFilePath(), testchild::arguments("SavingWorkstation"));

#include <QStringList>

namespace testchild {

using Body = void (*)();

// Adds `body` under `name`; true, for the namespace-scope initialiser of
// MAROVEL_TEST_CHILD.
bool add(const char *name, Body body);

// The arguments that start this test program as the child `name`.
QStringList arguments(const char *name);

// Called by the test main once gtest has its flags: when the arguments name
// a child, makes it the one test to run. False when they name an unknown one.
bool selectFromArguments(int argc, char **argv);

} // namespace testchild

#define MAROVEL_TEST_CHILD(name)                                                                                   \
    static void marovelTestChild_##name();                                                                         \
    [[maybe_unused]] static const bool marovelTestChildAdded_##name = testchild::add(#name, &marovelTestChild_##name); \
    static void marovelTestChild_##name()
