// Guards the replay of a run with the arena itself: every log the end-to-end
// test records, on the stepped clock or on real timers, is played again with
// each achieved group within one target tick of its logged time, in the
// log's order; and a replay that cannot follow its log says where.
#include "arena/arenascene.h"
#include "report/runreplay.h"
#include "report/runverifier.h"
#include "support/recordedlogs.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

} // namespace

class TestRunReplay : public QObject
{
    Q_OBJECT

private slots:
    void recordedRunReplaysWithinOneTick_data();
    void recordedRunReplaysWithinOneTick();
    void commandAtAStepsMillisecondCameAfterTheStep_data();
    void commandAtAStepsMillisecondCameAfterTheStep();
    void replayFollowsTheTestsRobotsEveryStep();
    void commandAtAnotherTimeIsMarkedWhereTheReplayParts();
};

void TestRunReplay::recordedRunReplaysWithinOneTick_data()
{
    QTest::addColumn<QString>("file");
    // The stepped runs, and one that ran on real timers.
    for (const QString &file : RecordedLogs::names() + QStringList{RecordedLogs::realTimerName()})
        QTest::newRow(qPrintable(file)) << file;
}

void TestRunReplay::recordedRunReplaysWithinOneTick()
{
    QFETCH(QString, file);
    const VerifiedRun run = RunVerifier::verify(file, RecordedLogs::text(file));
    QVERIFY(run.verified);
    const ReplayedRun replayed = RunReplay::replay(run);
    QVERIFY2(
        replayed.follows,
        qPrintable(QStringLiteral("line %1: %2").arg(replayed.problemLine).arg(replayed.problem)));
    qInfo("largest difference %lld ms, %d commands at a step's time, %lld ms replayed",
          replayed.largestDifferenceMs, replayed.commandsAtStep, replayed.replayedMs);
    QVERIFY(replayed.largestDifferenceMs >= 0);
    QVERIFY(replayed.largestDifferenceMs <= ArenaScene::TickInterval);
    for (int i = 0; i < run.groups.size(); ++i) {
        if (run.groups[i].achievedMs < 0)
            continue;
        const ReplayedRun::Group &group = replayed.groups[i];
        // Every spot was covered, by at least one robot, which came there.
        QVERIFY2(!group.coveredBy.isEmpty(), qPrintable(QString::number(i)));
        QVERIFY(group.pathLength >= 0);
    }
}

void TestRunReplay::commandAtAStepsMillisecondCameAfterTheStep_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : RecordedLogs::names())
        QTest::newRow(qPrintable(file)) << file;
}

// A stepped run gives its commands between steps, so one logged at a step's
// millisecond came after that step: replayed so, every group is achieved at
// its logged time; replayed the other way, not.
void TestRunReplay::commandAtAStepsMillisecondCameAfterTheStep()
{
    QFETCH(QString, file);
    const VerifiedRun run = RunVerifier::verify(file, RecordedLogs::text(file));
    const ReplayedRun stepFirst = RunReplay::replay(run, RunReplay::AtStep::StepFirst);
    QVERIFY(stepFirst.commandsAtStep > 0);
    QVERIFY(stepFirst.follows);
    QCOMPARE(stepFirst.largestDifferenceMs, 0);
    const ReplayedRun commandFirst = RunReplay::replay(run, RunReplay::AtStep::CommandFirst);
    QCOMPARE(commandFirst.commandsAtStep, stepFirst.commandsAtStep);
    QVERIFY(!commandFirst.follows || commandFirst.largestDifferenceMs > 0);
}

void TestRunReplay::replayFollowsTheTestsRobotsEveryStep()
{
    const VerifiedRun run = RunVerifier::verify(
        QString(), RecordedLogs::text(QStringLiteral("rooms-selection2-movement1.log")));
    const ReplayedRun replayed = RunReplay::replay(run);
    const VerifiedRun::Arena &test = run.arenas[run.testArena()];
    QCOMPARE(replayed.stepMs.first(), test.startMs);
    QCOMPARE(replayed.stepMs.last(), test.endMs);
    QCOMPARE(replayed.stepMs.size(), (test.endMs - test.startMs) / 50 + 1);
    QCOMPARE(replayed.positions.size(), replayed.stepMs.size());
    // The robots start where the test window puts them.
    QCOMPARE(replayed.positions.first(),
             (QList<QPointF>{{-150, 400}, {0, 400}, {150, 400}, {300, 400}}));
    // No robot goes more than one step's length at a time.
    for (int i = 1; i < replayed.positions.size(); ++i) {
        for (int r = 0; r < 4; ++r) {
            const QPointF d = replayed.positions[i][r] - replayed.positions[i - 1][r];
            QVERIFY(d.x() * d.x() + d.y() * d.y() <= 50.0 * 50.0 + 1e-6);
        }
    }
}

// A command moved a second later leaves the robot short of its group when
// the log has it achieved: the replay marks the run at that group's line.
void TestRunReplay::commandAtAnotherTimeIsMarkedWhereTheReplayParts()
{
    QString log = RecordedLogs::text(QStringLiteral("simple-selection1-movement1.log"));
    log.replace(QStringLiteral("1500 : Right Mouse Down at Position: (-121.003, 432.152)\n"
                               "1500 : Robot 0 ordered"),
                QStringLiteral("2500 : Right Mouse Down at Position: (-121.003, 432.152)\n"
                               "2500 : Robot 0 ordered"));
    const VerifiedRun run = RunVerifier::verify(QString(), log);
    QVERIFY2(run.verified, qPrintable(run.problem));
    const ReplayedRun replayed = RunReplay::replay(run);
    QVERIFY(!replayed.follows);
    const QStringList lines = log.split(QLatin1Char('\n'));
    QCOMPARE(
        lines.value(replayed.problemLine - 1),
        QStringLiteral("2600 : Target with anchor at (-120.583, 434.747) and order 1 achieved."));
}

QTEST_MAIN(TestRunReplay)
#include "tst_runreplay.moc"
