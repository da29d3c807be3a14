/*
 * Tells a run in which every case skipped from one that passed. countCases() clears a process-wide
 * tally and adds a counting logger before the run, the logger fills the tally as QtTest reports
 * outcomes, and exitCode() reads it afterwards.
 */
#include "TestRun.h"

#include <QByteArray>
#include <QTest>

#include <QtTest/private/qabstracttestlogger_p.h>
#include <QtTest/private/qtestlog_p.h>

namespace vireloop::test {

namespace {

struct Tally
{
    int passed = 0;
    int failed = 0;
    int skipped = 0;
};

Tally g_tally;

// A logger beside QtTest's own that writes nothing and counts outcomes.
// QtTest owns it and deletes it when the run ends; the tally stays.
class CaseCounter final : public QAbstractTestLogger
{
public:
    CaseCounter() : QAbstractTestLogger(nullptr) {}

    void enterTestFunction(const char* function) override
    {
        // Qt Quick Test names them "TestCase::initTestCase".
        const QByteArray name(function);
        // The passes of these two are reported as well, and would make a run of skipped cases look
        // as if something had run.
        m_inCase = !name.endsWith("initTestCase") && !name.endsWith("cleanupTestCase");
    }
    void leaveTestFunction() override {}

    void addIncident(IncidentTypes type, const char*, const char*, int) override
    {
        switch (type) {
        case Skip: ++g_tally.skipped; break;
        case Pass:
        case XFail:
        case BlacklistedPass:
        case BlacklistedXFail:
            if (m_inCase)
                ++g_tally.passed;
            break;
        case Fail:
        case XPass:
        case BlacklistedFail:
        // A blacklisted failure leaves the runner's result at 0, but counting it still shows that
        // a case ran.
        case BlacklistedXPass: ++g_tally.failed; break;
        }
    }
    void addBenchmarkResult(const QBenchmarkResult&) override {}
    void addMessage(MessageTypes, const QString&, const char*, int) override {}

private:
    bool m_inCase = false;
};

} // namespace

void countCases()
{
    g_tally = {};
    QTestLog::addLogger(new CaseCounter);
}

int exitCode(int runnerResult)
{
    if (runnerResult != 0)
        return runnerResult;
    // Three skips and nothing else give kSkippedExitCode; one pass beside them gives 0, as does an
    // empty tally.
    const bool ranNothing = g_tally.failed == 0 && g_tally.passed == 0 && g_tally.skipped > 0;
    return ranNothing ? kSkippedExitCode : 0;
}

int exec(QObject* test, int argc, char** argv)
{
    countCases();
    return exitCode(QTest::qExec(test, argc, argv));
}

} // namespace vireloop::test
