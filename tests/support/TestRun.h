#pragma once

class QObject;

namespace vireloop::test {

// The exit code of a test that ran no case: none failed, none passed and
// some were skipped. ctest shows such a test as skipped (SKIP_RETURN_CODE in
// tests/CMakeLists.txt); a test with one real pass among skips passes.
inline constexpr int kSkippedExitCode = VIRELOOP_TEST_SKIPPED_EXIT_CODE;

// Counts the outcomes of the cases of the test run that follows; call before
// it starts. initTestCase and cleanupTestCase are not cases.
void countCases();

// The runner's result (0 when nothing failed), or kSkippedExitCode when
// nothing failed and every counted case was skipped.
[[nodiscard]] int exitCode(int runnerResult);

// QTest::qExec between the two.
[[nodiscard]] int exec(QObject* test, int argc, char** argv);

} // namespace vireloop::test
