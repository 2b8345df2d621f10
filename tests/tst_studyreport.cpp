// Guards what the report writes for the logs the end-to-end test records:
// tables that read back with one row per thing, a picture of each run's test
// with every robot's colour along its replayed path, and the plot of the
// completion times by condition.
#include "report/logsources.h"
#include "report/reportpictures.h"
#include "report/studyreport.h"
#include "support/csvtable.h"
#include "support/recordedlogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// How many of the log's event lines hold the text.
int linesWith(const QString &log, const QString &text)
{
    return int(log.count(QStringLiteral(" : ") + text));
}

qint64 timeOf(const QString &log, const QString &text, int occurrence = 0)
{
    const QRegularExpression line(QStringLiteral("^(\\d+) : ") + QRegularExpression::escape(text),
                                  QRegularExpression::MultilineOption);
    auto it = line.globalMatch(log);
    for (int i = 0; i < occurrence && it.hasNext(); ++i)
        it.next();
    return it.hasNext() ? it.next().captured(1).toLongLong() : -1;
}

bool isNumber(const QString &field)
{
    bool ok = false;
    field.toDouble(&ok);
    return ok;
}

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// The log with the test's first achieved group whose tick can move so
// moved by the given time: its achieved line and the replacement drawn with
// it, as if the log had said another time.
QString achievementMoved(const QString &log, qint64 byMs)
{
    QStringList lines = log.split(QLatin1Char('\n'));
    const auto timeOf = [](const QString &line) {
        return line.section(QStringLiteral(" : "), 0, 0).toLongLong();
    };
    qsizetype i =
        lines.indexOf(QRegularExpression(QStringLiteral(".* : Tutorial is concluded\\.")));
    for (; i < lines.size() - 1; ++i) {
        if (!lines[i].contains(QStringLiteral("Target with anchor at")))
            continue;
        const qint64 ms = timeOf(lines[i]);
        qsizetype end = i;
        while (end < lines.size() - 1 && timeOf(lines[end]) == ms)
            ++end;
        if (timeOf(lines[i - 1]) > ms + byMs || timeOf(lines[end]) < ms + byMs)
            continue;
        for (qsizetype j = i; j < end; ++j)
            lines[j] = QString::number(ms + byMs) + QStringLiteral(" : ") +
                       lines[j].section(QStringLiteral(" : "), 1);
        return lines.join(QLatin1Char('\n'));
    }
    qFatal("no achievement moves by %lld ms", byMs);
}

using Logs = QList<QPair<QString, QString>>;

} // namespace

Q_DECLARE_METATYPE(Logs)

class TestStudyReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tablesHaveTheirHeadersAndReadBackWithoutOptions_data();
    void tablesHaveTheirHeadersAndReadBackWithoutOptions();
    void runsTableHasOneRowPerRun_data();
    void runsTableHasOneRowPerRun();
    void groupsCommandsAndStepsHaveOneRowEach_data();
    void groupsCommandsAndStepsHaveOneRowEach();
    void runPictureShowsEachRobotsColourAlongItsPath_data();
    void runPictureShowsEachRobotsColourAlongItsPath();
    void completionPlotShowsEveryMap();
    void pageListsOnlyRealProblems_data();
    void pageListsOnlyRealProblems();
    void twoThreadsWriteWhatOneWrites();

private:
    QTemporaryDir dir;
    CsvTable table(const QString &name) const { return CsvTable::read(dir.filePath(name)); }
};

void TestStudyReport::initTestCase()
{
    QVERIFY(dir.isValid());
    LogSources sources;
    QString error;
    QVERIFY2(sources.add(RecordedLogs::folder(), &error), qPrintable(error));
    StudyReport report(dir.path());
    QVERIFY2(report.begin(&error), qPrintable(error));
    for (const LogSources::Log &log : sources.logs()) {
        QFile file(log.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        report.add(log.name, QString::fromUtf8(file.readAll()));
    }
    QVERIFY2(report.finish(&error), qPrintable(error));
    QCOMPARE(report.runs().size(), 12);
}

void TestStudyReport::tablesHaveTheirHeadersAndReadBackWithoutOptions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("numeric");
    QTest::newRow("runs") << QStringLiteral("runs.csv")
                          << QStringList{"run",
                                         "started_at",
                                         "seed",
                                         "map",
                                         "movement",
                                         "selection",
                                         "integrity",
                                         "integrity_line",
                                         "integrity_reason",
                                         "stage_reached",
                                         "tutorial_ms",
                                         "test_ms",
                                         "survey_ms",
                                         "q1",
                                         "q2",
                                         "q3",
                                         "q4",
                                         "q5",
                                         "test_groups_achieved",
                                         "test_move_commands",
                                         "test_selection_changes",
                                         "replay_median_ms",
                                         "replay_largest_ms",
                                         "replay_in_log_only",
                                         "replay_in_replay_only",
                                         "replay_flagged_groups",
                                         "replay_flags",
                                         "commands_at_step_time"}
                          << QStringList{"seed",
                                         "movement",
                                         "selection",
                                         "test_ms",
                                         "q1",
                                         "test_groups_achieved",
                                         "replay_median_ms",
                                         "replay_largest_ms",
                                         "replay_flagged_groups"};
    QTest::newRow("groups") << QStringLiteral("groups.csv")
                            << QStringList{"run",        "arena",       "index",
                                           "order",      "anchor_x",    "anchor_y",
                                           "created_ms", "achieved_ms", "replay_achieved_ms",
                                           "covered_by", "path_length", "replay_difference_ms",
                                           "replay_flag"}
                            << QStringList{"index", "order", "anchor_x", "anchor_y", "created_ms"};
    QTest::newRow("commands") << QStringLiteral("commands.csv")
                              << QStringList{"run", "arena", "ms", "kind", "robots", "x", "y"}
                              << QStringList{"ms"};
    QTest::newRow("trajectories") << QStringLiteral("trajectories.csv")
                                  << QStringList{"run", "arena", "ms", "robot", "x", "y"}
                                  << QStringList{"ms", "robot", "x", "y"};
}

void TestStudyReport::tablesHaveTheirHeadersAndReadBackWithoutOptions()
{
    QFETCH(QString, file);
    QFETCH(QStringList, header);
    QFETCH(QStringList, numeric);
    const CsvTable read = table(file);
    QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
    QCOMPARE(read.header, header);
    QVERIFY(!read.rows.isEmpty());
    for (const QString &column : numeric) {
        for (qsizetype row = 0; row < read.rows.size(); ++row)
            QVERIFY2(isNumber(read.value(row, column)),
                     qPrintable(QStringLiteral("row %1, %2: %3")
                                    .arg(row + 1)
                                    .arg(column, read.value(row, column))));
    }
}

void TestStudyReport::runsTableHasOneRowPerRun_data()
{
    QTest::addColumn<QString>("run");
    for (const QString &name : RecordedLogs::names())
        QTest::newRow(qPrintable(name)) << name;
}

void TestStudyReport::runsTableHasOneRowPerRun()
{
    QFETCH(QString, run);
    const QString log = RecordedLogs::text(run);
    const CsvTable runs = table(QStringLiteral("runs.csv"));
    QCOMPARE(runs.rows.size(), 12);
    const QList<QStringList> rows = runs.rowsOf(run);
    QCOMPARE(rows.size(), 1);
    const QStringList &row = rows.first();
    const auto field = [&](const char *column) {
        return row.value(runs.columnOf(QLatin1String(column)));
    };
    // The file's name says the conditions.
    const QRegularExpressionMatch name =
        QRegularExpression(QStringLiteral("^(\\w+)-selection(\\d)-movement(\\d)\\.log$"))
            .match(run);
    QVERIFY(name.hasMatch());
    QCOMPARE(field("map"), name.captured(1));
    QCOMPARE(field("selection"), name.captured(2));
    QCOMPARE(field("movement"), name.captured(3));
    QCOMPARE(field("started_at"), log.section(QLatin1Char('\n'), 0, 0).mid(11));
    QCOMPARE(field("integrity"), QStringLiteral("intact"));
    QCOMPARE(field("integrity_line"), QString());
    QCOMPARE(field("integrity_reason"), QString());
    QCOMPARE(field("stage_reached"), QStringLiteral("complete"));
    QCOMPARE(field("test_groups_achieved"), QStringLiteral("10"));
    QCOMPARE(field("test_ms"), QString::number(timeOf(log, QStringLiteral("Test is concluded.")) -
                                               timeOf(log, QStringLiteral("ArenaScene Setup"))));
    for (int question = 1; question <= 5; ++question) {
        const QRegularExpressionMatch answer =
            QRegularExpression(QStringLiteral("Survey: Question %1 answer: (\\d)").arg(question))
                .match(log);
        QCOMPARE(field(qPrintable(QStringLiteral("q%1").arg(question))), answer.captured(1));
    }
    QCOMPARE(field("replay_median_ms"), QStringLiteral("0"));
    QCOMPARE(field("replay_largest_ms"), QStringLiteral("0"));
    QCOMPARE(field("replay_flagged_groups"), QStringLiteral("0"));
    QCOMPARE(field("replay_flags"), QString());
}

void TestStudyReport::groupsCommandsAndStepsHaveOneRowEach_data()
{
    runsTableHasOneRowPerRun_data();
}

void TestStudyReport::groupsCommandsAndStepsHaveOneRowEach()
{
    QFETCH(QString, run);
    const QString log = RecordedLogs::text(run);

    const CsvTable groups = table(QStringLiteral("groups.csv"));
    const QList<QStringList> groupRows = groups.rowsOf(run);
    QCOMPARE(groupRows.size(), linesWith(log, QStringLiteral("New Target Group")));
    int achieved = 0, test = 0;
    for (const QStringList &row : groupRows) {
        const QString logged = row[groups.columnOf(QStringLiteral("achieved_ms"))];
        achieved += !logged.isEmpty();
        test += row[groups.columnOf(QStringLiteral("arena"))] == QLatin1String("test");
        // The end-to-end test's logs replay to the millisecond.
        QCOMPARE(row[groups.columnOf(QStringLiteral("replay_achieved_ms"))], logged);
        QCOMPARE(row[groups.columnOf(QStringLiteral("covered_by"))].isEmpty(), logged.isEmpty());
    }
    QCOMPARE(achieved, linesWith(log, QStringLiteral("Target with anchor")));
    QCOMPARE(test, 10);

    const CsvTable commands = table(QStringLiteral("commands.csv"));
    QMap<QString, int> kinds;
    for (const QStringList &row : commands.rowsOf(run))
        ++kinds[row[commands.columnOf(QStringLiteral("kind"))]];
    QCOMPARE(kinds.value(QStringLiteral("selection")),
             linesWith(log, QStringLiteral("New Robot Selection")));
    QCOMPARE(kinds.value(QStringLiteral("move")),
             int(log.count(QStringLiteral(" ordered to move"))));
    QCOMPARE(kinds.value(QStringLiteral("group move")),
             linesWith(log, QStringLiteral("Robot Group move command")));
    QCOMPARE(kinds.size(), 3 - (kinds.value(QStringLiteral("group move")) == 0));

    // One row per robot for every 50 ms step of the test, from its start to
    // its last group.
    const qint64 start = timeOf(log, QStringLiteral("ArenaScene Started"), 12);
    const qint64 end = timeOf(log, QStringLiteral("Arena complete"));
    const CsvTable steps = table(QStringLiteral("trajectories.csv"));
    const QList<QStringList> stepRows = steps.rowsOf(run);
    QCOMPARE(stepRows.size(), 4 * ((end - start) / 50 + 1));
    QCOMPARE(stepRows.first().mid(1),
             (QStringList{"test", QString::number(start), "0", "-150", "400"}));
    QCOMPARE(stepRows.last()[steps.columnOf(QStringLiteral("ms"))], QString::number(end));
}

void TestStudyReport::runPictureShowsEachRobotsColourAlongItsPath_data()
{
    runsTableHasOneRowPerRun_data();
}

void TestStudyReport::runPictureShowsEachRobotsColourAlongItsPath()
{
    QFETCH(QString, run);
    const QImage picture(dir.filePath(QStringLiteral("runs/") + run + QStringLiteral(".png")));
    QCOMPARE(picture.size(), QSize(StudyReport::PictureSide, StudyReport::PictureSide));
    // The test window's robots, in the order of their names.
    const QList<QColor> colours{QColor("green"), QColor("blue"), QColor("yellow"), QColor("red")};

    const CsvTable steps = table(QStringLiteral("trajectories.csv"));
    QList<QList<QPointF>> paths(4);
    for (const QStringList &row : steps.rowsOf(run))
        paths[row[3].toInt()] << QPointF(row[4].toDouble(), row[5].toDouble());
    for (int robot = 0; robot < 4; ++robot) {
        // Each pixel the path passes once.
        QSet<QPair<int, int>> pixels;
        for (const QPointF &point : std::as_const(paths[robot])) {
            const QPoint pixel = ReportPictures::pixelOf(point, picture.width()).toPoint();
            pixels.insert({pixel.x(), pixel.y()});
        }
        int inColour = 0;
        for (const auto &pixel : std::as_const(pixels))
            inColour +=
                distance(picture.pixel(pixel.first, pixel.second), colours[robot].rgb()) < 60;
        // Robots sent together go side by side and paths cross, the later
        // robots' over the earlier ones; still, most of each path shows.
        QVERIFY2(inColour * 2 >= int(pixels.size()),
                 qPrintable(QStringLiteral("robot %1: %2 of %3 pixels in %4")
                                .arg(robot)
                                .arg(inColour)
                                .arg(pixels.size())
                                .arg(colours[robot].name())));
    }
}

void TestStudyReport::completionPlotShowsEveryMap()
{
    const QImage plot(dir.filePath(QLatin1String(StudyReport::plotFile)));
    QVERIFY(!plot.isNull());
    for (const char *map : {"simple.png", "cavesq.png", "rooms.png"}) {
        const QRgb colour = ReportPictures::mapColour(QLatin1String(map)).rgb();
        int pixels = 0;
        for (int y = 0; y < plot.height(); ++y) {
            for (int x = 0; x < plot.width(); ++x)
                pixels += plot.pixel(x, y) == colour;
        }
        // Four conditions of ten or more groups each, as dots and boxes.
        QVERIFY2(pixels > 400, qPrintable(QStringLiteral("%1: %2 pixels").arg(map).arg(pixels)));
    }
}

void TestStudyReport::pageListsOnlyRealProblems_data()
{
    QTest::addColumn<Logs>("logs");
    QTest::addColumn<QStringList>("problems"); // each in the list, in this order; none: no list

    const QString intact = RecordedLogs::text(QStringLiteral("simple-selection2-movement2.log"));
    const QString other = RecordedLogs::text(QStringLiteral("rooms-selection1-movement2.log"));
    const QString real = RecordedLogs::text(RecordedLogs::realTimerName());
    QString altered = other;
    altered.replace(QStringLiteral("Chose map type rooms.png"),
                    QStringLiteral("Chose map type simple.png"));
    QTest::newRow("intact runs, replayed within the tolerance")
        << Logs{{"a.log", intact}, {"b.log", real}} << QStringList();
    QTest::newRow("an altered run and a cut one")
        << Logs{{"a.log", intact},
                {"b.log", altered},
                {"c.log", intact.left(intact.indexOf(QStringLiteral("Test is concluded.")))}}
        << QStringList{QStringLiteral("b.log</b>: altered, line 2: the seed"),
                       QStringLiteral("c.log</b>: ends early in the test, line")};
    QTest::newRow("an achievement time edited by 2 s")
        << Logs{{"a.log", achievementMoved(intact, -2000)}, {"b.log", real}}
        << QStringList{QStringLiteral("a.log</b>: 1 replayed group flagged: test group")};
}

// The page's headline names what needs a look: runs that are not intact
// and groups the replay flags, and nothing of runs that are in order.
void TestStudyReport::pageListsOnlyRealProblems()
{
    QFETCH(Logs, logs);
    QFETCH(QStringList, problems);
    QTemporaryDir folder;
    StudyReport report(folder.path());
    QString error;
    QVERIFY2(report.begin(&error), qPrintable(error));
    for (const auto &log : logs)
        report.add(log.first, log.second);
    QVERIFY2(report.finish(&error), qPrintable(error));
    QFile file(report.pagePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(file.readAll());
    if (problems.isEmpty()) {
        QVERIFY2(page.contains(QStringLiteral("<p id=\"problems\">No problems")), qPrintable(page));
        return;
    }
    const qsizetype start = page.indexOf(QStringLiteral("<ul id=\"problems\">"));
    QVERIFY(start >= 0);
    const QString list = page.mid(start, page.indexOf(QStringLiteral("</ul>"), start) - start);
    QCOMPARE(list.count(QStringLiteral("<li>")), problems.size());
    qsizetype at = 0;
    for (const QString &problem : problems) {
        at = list.indexOf(problem, at);
        QVERIFY2(at >= 0, qPrintable(problem + QStringLiteral("\n") + list));
    }
}

// The runs read on two threads give the tables one thread gives, row for
// row in the order the logs were added.
void TestStudyReport::twoThreadsWriteWhatOneWrites()
{
    QByteArray tables[2][4];
    for (int threads = 1; threads <= 2; ++threads) {
        QTemporaryDir folder;
        StudyReport report(folder.path());
        report.setThreads(threads);
        QString error;
        QVERIFY2(report.begin(&error), qPrintable(error));
        for (int round = 0; round < 3; ++round) {
            for (const QString &name : RecordedLogs::names() + RecordedLogs::earlierBuildNames())
                report.add(QStringLiteral("%1-%2").arg(round).arg(name), RecordedLogs::text(name));
        }
        QVERIFY2(report.finish(&error), qPrintable(error));
        // Each map and size's walls worked out once: the tutorial's three
        // sizes of the open field and the test's three maps.
        QCOMPARE(report.arenaMaps().prepared(), 6);
        for (int i = 0; i < 4; ++i) {
            QFile file(QDir(folder.path()).filePath(QLatin1String(ReportTables::fileNames[i])));
            QVERIFY(file.open(QIODevice::ReadOnly));
            tables[threads - 1][i] = file.readAll();
        }
    }
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!tables[0][i].isEmpty());
        QVERIFY2(tables[0][i] == tables[1][i], ReportTables::fileNames[i]);
    }
}

QTEST_MAIN(TestStudyReport)
#include "tst_studyreport.moc"
