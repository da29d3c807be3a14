#include "core/InternalCheck.h"

#include <QtGlobal>

#include <cassert>
#include <cstdio>

// Started without arguments every check holds; with one the internal check
// fails. The two assertions before it fail too, but a release build skips them.
int main(int argc, char** argv)
{
    Q_UNUSED(argv);
    Q_ASSERT(argc == 1);
    assert(argc == 1);
    std::puts("past the assertions");
    std::fflush(stdout);
    KV_CHECK(argc == 1);
    return 0;
}
