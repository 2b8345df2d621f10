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
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

using Edit = std::function<QString(const QString &log)>;

QStringList linesOf(const QString &log)
{
    QStringList lines = log.split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

qint64 timeOf(const QString &line)
{
    return line.section(QStringLiteral(" : "), 0, 0).toLongLong();
}

QString atTime(const QString &line, qint64 ms)
{
    return QString::number(ms) + QStringLiteral(" : ") + line.section(QStringLiteral(" : "), 1);
}

// The test's first achieved group whose tick (its achieved line and the
// replacement made with it) can be moved by the given time without a line
// going back, moved so: as if the log had said another time.
QString achievementMoved(const QString &log, qint64 byMs)
{
    QStringList lines = linesOf(log);
    qsizetype test = 0;
    while (test < lines.size() &&
           !lines[test].endsWith(QStringLiteral(" : Tutorial is concluded.")))
        ++test;
    for (qsizetype i = test; i < lines.size(); ++i) {
        if (!lines[i].contains(QStringLiteral("Target with anchor at")))
            continue;
        const qint64 ms = timeOf(lines[i]);
        qsizetype end = i;
        while (end < lines.size() && timeOf(lines[end]) == ms)
            ++end;
        if (timeOf(lines[i - 1]) > ms + byMs || end == lines.size() ||
            timeOf(lines[end]) < ms + byMs)
            continue;
        for (qsizetype j = i; j < end; ++j)
            lines[j] = atTime(lines[j], ms + byMs);
        return joined(lines);
    }
    qFatal("no achievement can move by %lld ms", byMs);
}

// The log without the right click and command at the given time.
QString commandRemoved(const QString &log, const QString &at)
{
    QStringList lines = linesOf(log);
    const qsizetype i = lines.indexOf(
        QRegularExpression(QRegularExpression::escape(at + QStringLiteral(" : Right Mouse Down")) +
                           QStringLiteral(".*")));
    if (i < 0)
        qFatal("no right click at %s", qPrintable(at));
    lines.remove(i, 2);
    return joined(lines);
}

// Every group command and selection of the log with its robots listed the
// other way round, each robot keeping its destination: as a build that
// listed them in the toolkit's order could have written it.
QString listedOtherwise(const QString &log)
{
    static const QRegularExpression entry(QStringLiteral(" \\d+ to \\([^)]*\\), "));
    static const QRegularExpression selection(
        QStringLiteral("New Robot Selection: \\{([\\d ]*)\\}"));
    QStringList lines = linesOf(log);
    for (QString &line : lines) {
        const qsizetype at = line.indexOf(QStringLiteral("Robot Group move command: "));
        if (at >= 0) {
            QStringList entries;
            for (auto it = entry.globalMatch(line, at); it.hasNext();)
                entries.prepend(it.next().captured());
            line = line.left(at + 26) + entries.join(QString());
            continue;
        }
        const QRegularExpressionMatch m = selection.match(line);
        if (m.hasMatch()) {
            QStringList robots = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            std::reverse(robots.begin(), robots.end());
            QString listed;
            for (const QString &robot : robots)
                listed += robot + QLatin1Char(' ');
            line.replace(m.capturedStart(1), m.capturedLength(1), listed);
        }
    }
    return joined(lines);
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestRunReplay : public QObject
{
    Q_OBJECT

private slots:
    void recordedRunReplaysWithoutAFlag_data();
    void recordedRunReplaysWithoutAFlag();
    void commandAtAStepsMillisecondCameAfterTheStep_data();
    void commandAtAStepsMillisecondCameAfterTheStep();
    void replayFollowsTheTestsRobotsEveryStep();
    void disagreementBeyondTheTimersIsFlagged_data();
    void disagreementBeyondTheTimersIsFlagged();
    void commandsListedInAnotherOrderReplayAlike_data();
    void commandsListedInAnotherOrderReplayAlike();
};

void TestRunReplay::recordedRunReplaysWithoutAFlag_data()
{
    QTest::addColumn<QString>("file");
    // The stepped runs, today's runs on real timers, and an earlier build's
    // runs on real timers, with a timer per robot and target.
    for (const QString &file : RecordedLogs::names() + RecordedLogs::realTimerNames() +
                                   RecordedLogs::earlierBuildNames().filter(
                                       QRegularExpression(QStringLiteral("-real-\\d+\\.log$"))))
        QTest::newRow(qPrintable(file)) << file;
}

void TestRunReplay::recordedRunReplaysWithoutAFlag()
{
    QFETCH(QString, file);
    const VerifiedRun run = RunVerifier::verify(file, RecordedLogs::text(file));
    QVERIFY(run.verified);
    const ReplayedRun replayed = RunReplay::replay(run);
    qInfo("median %lld ms, largest %lld ms, %d commands at a step's time, %lld ms replayed",
          replayed.medianDifferenceMs, replayed.largestDifferenceMs, replayed.commandsAtStep,
          replayed.replayedMs);
    QVERIFY2(
        replayed.follows,
        qPrintable(QStringLiteral("line %1: %2").arg(replayed.problemLine).arg(replayed.problem)));
    QVERIFY(replayed.flagged.isEmpty());
    QCOMPARE(replayed.achievedInLogOnly, 0);
    QCOMPARE(replayed.achievedInReplayOnly, 0);
    QVERIFY(replayed.medianDifferenceMs >= 0);
    QVERIFY(replayed.medianDifferenceMs <= replayed.largestDifferenceMs);
    QVERIFY(replayed.largestDifferenceMs <= RunReplay::ToleranceMs);
    for (int i = 0; i < run.groups.size(); ++i) {
        if (run.groups[i].achievedMs < 0)
            continue;
        const ReplayedRun::Group &group = replayed.groups[i];
        QCOMPARE(group.differenceMs, group.achievedMs - run.groups[i].achievedMs);
        QVERIFY(group.flag.isEmpty());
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

void TestRunReplay::disagreementBeyondTheTimersIsFlagged_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("flagged");
    QTest::addColumn<QString>("reason"); // of the first flagged group
    QTest::addColumn<QString>("line");   // the first flagged group's line holds this

    const QString file = QStringLiteral("simple-selection1-movement1.log");
    const Edit asWritten = [](const QString &log) { return log; };
    QTest::newRow("an achievement logged 150 ms late, as per-item timers could")
        << file << Edit([](const QString &log) { return achievementMoved(log, 150); }) << 0
        << QString() << QString();
    QTest::newRow("an achievement time edited 2 s earlier")
        << file << Edit([](const QString &log) { return achievementMoved(log, -2000); }) << 1
        << QStringLiteral("achieved 2000 ms later in the replay than in the log")
        << QStringLiteral("Target with anchor at");
    QTest::newRow("an achievement 3004 ms from the replay's")
        << file << Edit([](const QString &log) { return achievementMoved(log, -3004); }) << 1
        << QStringLiteral("achieved 3004 ms later in the replay than in the log")
        << QStringLiteral("Target with anchor at");
    // Its robot never goes: the group is not achieved in the replay, nor,
    // since the replay draws no replacement for it, any group after it in
    // its arena that the log has achieved.
    QTest::newRow("a command removed")
        << file
        << Edit([](const QString &log) { return commandRemoved(log, QStringLiteral("1500")); }) << 2
        << QStringLiteral("achieved at 2600 ms in the log, not in the replay")
        << QStringLiteral("2600 : Target with anchor at (-120.583, 434.747) and order 1 achieved.");
    // Real runs, as the program wrote them, whose event loop was held up
    // until robots lost their steps.
    QTest::newRow("a stalled run on real timers")
        << QStringLiteral("stalled-simple-selection1-movement1-real.log") << asWritten << 2
        << QStringLiteral("achieved 2956 ms earlier in the replay than in the log")
        << QStringLiteral("20665 : Target with anchor at (1555.28, 1597.04) and order 1 achieved.");
    QTest::newRow("a run on real timers stalled for half a second")
        << QStringLiteral("stalled-simple-selection1-movement1-real-2.log") << asWritten << 1
        << QStringLiteral("achieved 534 ms earlier in the replay than in the log")
        << QStringLiteral("16664 : Target with anchor at (434.282, 1367.32) and order 3 achieved.");
}

// The replay flags a group only beyond what the program's timers explain,
// and says how far and why; the log's integrity is not its to judge.
void TestRunReplay::disagreementBeyondTheTimersIsFlagged()
{
    QFETCH(QString, file);
    QFETCH(Edit, edit);
    QFETCH(int, flagged);
    QFETCH(QString, reason);
    QFETCH(QString, line);
    const QString log = edit(RecordedLogs::text(file));
    const VerifiedRun run = RunVerifier::verify(QString(), log);
    QVERIFY2(run.verified, qPrintable(run.problem));
    const ReplayedRun replayed = RunReplay::replay(run);
    QCOMPARE(replayed.flagged.size(), flagged);
    QCOMPARE(replayed.follows, flagged == 0);
    if (flagged == 0) {
        QCOMPARE(replayed.largestDifferenceMs, 150);
        return;
    }
    const ReplayedRun::Flag &first = replayed.flagged.first();
    QVERIFY2(first.reason.contains(reason), qPrintable(first.reason));
    QCOMPARE(replayed.groups[first.group].flag, first.reason);
    QCOMPARE(replayed.problemLine, first.line);
    QVERIFY2(linesOf(log).value(first.line - 1).contains(line),
             qPrintable(linesOf(log).value(first.line - 1)));
    // How far, for a group achieved in both.
    if (run.groups[first.group].achievedMs >= 0 && replayed.groups[first.group].achievedMs >= 0)
        QVERIFY(qAbs(replayed.groups[first.group].differenceMs) > RunReplay::ToleranceMs);
}

void TestRunReplay::commandsListedInAnotherOrderReplayAlike_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file : {"simple-selection1-movement1.log", "rooms-selection2-movement2.log",
                             "cavesq-selection1-movement2.log"})
        QTest::newRow(file) << QString::fromLatin1(file);
}

// The replay gives each robot the destination its command logged, in the
// order logged: the same commands listed in another order replay alike.
void TestRunReplay::commandsListedInAnotherOrderReplayAlike()
{
    QFETCH(QString, file);
    const QString original = RecordedLogs::text(file);
    const QString reordered = listedOtherwise(original);
    QVERIFY(reordered != original);
    const VerifiedRun run = RunVerifier::verify(file, reordered);
    QVERIFY2(run.verified,
             qPrintable(QStringLiteral("line %1: %2").arg(run.problemLine).arg(run.problem)));
    const ReplayedRun replayed = RunReplay::replay(run);
    const ReplayedRun asLogged = RunReplay::replay(RunVerifier::verify(file, original));
    QVERIFY(replayed.follows);
    QCOMPARE(replayed.groups.size(), asLogged.groups.size());
    for (int i = 0; i < replayed.groups.size(); ++i)
        QCOMPARE(replayed.groups[i].achievedMs, asLogged.groups[i].achievedMs);
    QCOMPARE(replayed.positions, asLogged.positions);
}

QTEST_MAIN(TestRunReplay)
#include "tst_runreplay.moc"
