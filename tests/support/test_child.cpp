/*
 * Bodies wait in a map filled during static initialisation, and gtest learns of one only when the
 * command line names it. The selection registers that body as a test and narrows the filter to it,
 * so it must come before RUN_ALL_TESTS.
 */
#include "tests/support/test_child.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace testchild {

namespace {

constexpr const char *kFlag = "--marovel-child=";
constexpr const char *kSuite = "Child";

// Filled by static initialisers, so made on first use.
std::map<std::string, Body> &bodies()
{
    static std::map<std::string, Body> all;
    return all;
}

class ChildTest : public ::testing::Test {
public:
    explicit ChildTest(Body body) : m_body(body) {}
    void TestBody() override { m_body(); }

private:
    Body m_body;
};

} // namespace

bool add(const char *name, Body body)
{
    // A name added twice keeps the later body, without a warning.
    bodies()[name] = body;
    return true;
}

QStringList arguments(const char *name)
{
    return {QString::fromLatin1(kFlag) + QString::fromUtf8(name)};
}

bool selectFromArguments(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) != 0)
            continue;
        const std::string name = argv[i] + std::strlen(kFlag);
        const auto found = bodies().find(name);
        if (found == bodies().end()) {
            std::fprintf(stderr, "no test child named %s\n", name.c_str());
            return false;
        }
        const Body body = found->second;
        ::testing::RegisterTest(kSuite, name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [body]() -> ::testing::Test * { return new ChildTest(body); });
        // Replaces any filter given on the command line: for SavingWorkstation it becomes
        // "Child.SavingWorkstation", which shuts out the ordinary tests.
        GTEST_FLAG_SET(filter, std::string(kSuite) + "." + name);
        return true;
    }
    // Without the flag nothing is registered and the filter stays as it was.
    return true;
}

} // namespace testchild
