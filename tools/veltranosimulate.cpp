// veltrano-simulate --runs N [--jobs J] [--seed-from S] (--server URL | --out DIR)
//                   [--truth DIR] [--report DIR]
//
// Pilots a study: N simulated participants, J at a time, each in a process
// of its own, go through the program's real windows offscreen (consent,
// tutorial, test, survey, upload) on the arenas' stepped clocks, each run
// seeded by a time of day as a real run is. Every run's log is uploaded
// through the upload window to the study server at URL, or written to DIR.
// Beside the logs (or into --truth DIR) go truth.csv and truth-groups.csv:
// what every simulated participant did and saw. With --report DIR,
// veltrano-report then reads what was stored, and its runs.csv is summed up:
// how many runs are intact, altered, end early or are unreadable, and how
// many replayed groups it flags. Exit status: 0 when every run went through
// (and the report found every run intact, every file a run), 1 when one did
// not (or the report could not be made), 2 on wrong arguments.
#include "app/studyrun.h"
#include "app/uninstallerlauncher.h"
#include "arena/studyconditions.h"
#include "base/studyrandom.h"
#include "base/studysettings.h"
#include "participant/playstyle.h"
#include "participant/studyparticipant.h"
#include "report/csvwriter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QUrl>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Writes one line and flushes at once, so this program's lines are out before a child process,
// such as the forwarded veltrano-report, writes to the same stream.
void say(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

// The closing message's uninstaller is never started from a simulated run.
class NoUninstaller : public UninstallerLauncher
{
public:
    // Does nothing, so the closing window's request to start the uninstaller has no effect in a
    // simulated run.
    void launch(const QString &) override {}
};

// Run i's own generator: the study's seed and the run's number, so that
// each run plays alike whatever runs beside it.
QRandomGenerator runGenerator(quint64 studySeed, int index)
{
    // The 64-bit study seed split into its low and high 32 bits, then the run's index: study seed
    // 5 and run 2 give {5, 0, 2}, and the same pair always gives the same generator, in whatever
    // process or order it runs.
    std::seed_seq seeds{quint32(studySeed), quint32(studySeed >> 32), quint32(index)};
    return QRandomGenerator(seeds);
}

// A participant's survey answers: a leaning of their own, each answer
// scattered around it on the scale of 1 to 7.
QList<int> drawAnswers(QRandomGenerator &generator)
{
    // Uniform in [2.5, 5.5), so a participant's answers centre somewhere in the middle of the
    // 1-to-7 scale.
    const double leaning = 2.5 + 3.0 * generator.generateDouble();
    QList<int> answers;
    for (int question = 0; question < 5; ++question) {
        // One minus a value in [0, 1) lies in (0, 1], so the logarithm below never sees zero.
        const double u = 1.0 - generator.generateDouble();
        const double v = generator.generateDouble();
        // The Box–Muller transform: two uniform draws make one standard normal value.
        const double normal = std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
        // Spread by 1.2, rounded and clamped: with leaning 4.0, a normal of 1.5 gives qRound(5.8)
        // = 6, and a normal of -3.0 gives qRound(0.4) = 0, raised to 1.
        answers << qBound(1, qRound(leaning + 1.2 * normal), 7);
    }
    return answers;
}

// Fields of a child's result line: no tabs nor line breaks inside.
QString field(QString text)
{
    // The parent splits the result into lines on newlines and into fields on tabs, so any of these
    // inside a field would shift the columns; each becomes a space.
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

QString timeText(const QTime &time)
{
    // Used for the run line and for the parent's rows of runs that left no result, e.g.
    // 09:05:03.042.
    return time.toString(QStringLiteral("hh:mm:ss.zzz"));
}

// One simulated run in this process: writes its result to the given file,
// one "run" line and one "group" line per achievement, fields separated by
// tabs. Returns 0 when the run went through, 1 when not.
int runOne(int index, int dayMs, quint64 studySeed, const QUrl &server, const QString &outDir,
           const QString &resultFile)
{
    // dayMs counts milliseconds after midnight: 32703042 gives 09:05:03.042.
    const QTime timeOfDay = QTime(0, 0).addMSecs(dayMs);
    // The draws happen in a fixed order, play style, then the five answers, then the style's own
    // seed; reordering them would change what every run of a given study seed does.
    QRandomGenerator generator = runGenerator(studySeed, index);
    const PlayStyle::Parameters parameters = PlayStyle::draw(generator);
    const QList<int> answers = drawAnswers(generator);
    PlayStyle style(parameters, generator.generate64());

    // The conditions the run's seed draws, as the program will draw them.
    StudyRandom::seed(StudyConditions::seedOf(timeOfDay));
    // StudyRandom is reseeded from the run's time of day, so these are the conditions the
    // program's own draw from the same clock gives; the checks after the run compare the test
    // against them.
    const StudyConditions conditions = StudyConditions::draw();

    // The child gets an empty QUrl when --out was given, so this is false in that case and the
    // participant declines the upload.
    const bool upload = server.isValid() && !server.isEmpty();
    StudyParticipant participant(&style, answers,
                                 upload ? StudyParticipant::Delivery::Upload
                                        : StudyParticipant::Delivery::Decline);
    NoUninstaller noUninstaller;
    StudyRun::Settings settings;
    // The run's clock always reports the fixed time of day that seeds it, however long the run
    // really takes.
    settings.clock = [timeOfDay] { return timeOfDay; };
    settings.launcher = &noUninstaller;
    if (upload)
        settings.uploadUrl = server;
    // The participant is attached to the settings before StudyRun is built from them.
    participant.attach(settings);
    StudyRun run(settings);
    QElapsedTimer took;
    took.start();
    run.exec();
    // Real time of the run in this process, unlike the stepped time reported below.
    const qint64 wallMs = took.elapsed();

    // Only the first problem found is kept: the participant's own failure, then a test selection
    // or movement method that differs from the drawn one, then the upload.
    QString problem = participant.failure();
    if (problem.isEmpty() && participant.testSelectionMethod() != int(conditions.selectionMethod))
        problem = QStringLiteral("the test's selection method is not the drawn one");
    if (problem.isEmpty() && participant.testMovementMethod() != int(conditions.movementMethod))
        problem = QStringLiteral("the test's movement method is not the drawn one");
    QString logName;
    QString outcome;
    if (upload) {
        outcome = participant.uploaded() ? QStringLiteral("uploaded") : QStringLiteral("failed");
        if (problem.isEmpty() && !participant.uploaded())
            problem = QStringLiteral("upload: ") + participant.uploadProblem();
    } else {
        // One-based and padded to four digits: run index 6 at 09:05:03.042 is written as
        // run-0007-090503042.log.
        logName = QStringLiteral("run-%1-%2.log")
                      .arg(index + 1, 4, 10, QLatin1Char('0'))
                      .arg(timeOfDay.toString(QStringLiteral("hhmmsszzz")));
        QFile log(QDir(outDir).filePath(logName));
        if (participant.shownLog().isEmpty()) {
            outcome = QStringLiteral("failed");
            if (problem.isEmpty())
                problem = QStringLiteral("the upload window showed no log");
        } else if (!log.open(QIODevice::WriteOnly) ||
                   log.write(participant.shownLog().toUtf8()) < 0 || !log.flush()) {
            // A write failure replaces any earlier problem as the one reported.
            outcome = QStringLiteral("failed");
            problem = QStringLiteral("cannot write %1: %2").arg(log.fileName(), log.errorString());
        } else {
            outcome = QStringLiteral("written");
        }
    }
    // Any problem makes the outcome failed, even when the log was uploaded or written.
    if (!problem.isEmpty())
        outcome = QStringLiteral("failed");

    // Only achievements in the "test" arena count toward test_groups_achieved.
    int testGroups = 0;
    for (const StudyParticipant::Achievement &group : participant.achievements())
        testGroups += group.arena == QLatin1String("test");
    const PlayStyle::Parameters &p = style.parameters();
    // Twelve entries here, the five answers and seven more below make "run" plus 23 fields, one
    // per TruthRunsHeader column; the parent ignores a run line of any other length.
    QStringList run_{QStringLiteral("run"),
                     QString::number(index + 1),
                     timeText(timeOfDay),
                     QString::number(StudyConditions::seedOf(timeOfDay)),
                     conditions.mapName,
                     QString::number(int(conditions.movementMethod)),
                     QString::number(int(conditions.selectionMethod)),
                     QString::number(p.decisionMs, 'f', 0),
                     QString::number(p.decisionSpread, 'f', 3),
                     QString::number(p.scatterPixels, 'f', 3),
                     QString::number(p.misclickRate, 'f', 4),
                     QString::number(style.misclicksMade())};
    for (int answer : answers)
        run_ << QString::number(answer);
    // The problem goes last; the parent reads it back with run.last().
    run_ << QString::number(testGroups) << QString::number(participant.steppedTime())
         << QString::number(wallMs) << outcome << QString::number(participant.uploadTries())
         << logName << field(problem);
    // Each group line holds "group", the one-based run, arena, group index, the anchor with ten
    // significant digits, and the achieved time in ms.
    QStringList lines{run_.join(QLatin1Char('\t'))};
    for (const StudyParticipant::Achievement &group : participant.achievements())
        lines << QStringList{QStringLiteral("group"),
                             QString::number(index + 1),
                             group.arena,
                             QString::number(group.index),
                             QString::number(group.anchor.x(), 'g', 10),
                             QString::number(group.anchor.y(), 'g', 10),
                             QString::number(group.ms)}
                     .join(QLatin1Char('\t'));
    // The result file is the only way back to the parent: when it cannot be written, the parent
    // finds no run line and describes the failure from the exit instead.
    QFile result(resultFile);
    if (!result.open(QIODevice::WriteOnly) ||
        result.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 ||
        !result.flush())
        return 1;
    // Exit 1 for a failed outcome; the parent also needs exit 0 before it counts a run as ok.
    return outcome == QLatin1String("failed") ? 1 : 0;
}

// Columns of truth.csv, field for field the run line of runOne; finished() checks a run line's
// length against it and finds the outcome column by name.
const QStringList TruthRunsHeader{"run",
                                  "started_at",
                                  "seed",
                                  "map",
                                  "movement",
                                  "selection",
                                  "decision_ms",
                                  "decision_spread",
                                  "scatter_px",
                                  "misclick_rate",
                                  "misclicks",
                                  "q1",
                                  "q2",
                                  "q3",
                                  "q4",
                                  "q5",
                                  "test_groups_achieved",
                                  "run_ms",
                                  "simulation_ms",
                                  "outcome",
                                  "upload_tries",
                                  "log",
                                  "problem"};
// Columns of truth-groups.csv: the group line's run number, started_at and seed copied from its
// run line, then the group line's other fields.
const QStringList TruthGroupsHeader{"run",   "started_at", "seed",     "arena",
                                    "index", "anchor_x",   "anchor_y", "achieved_ms"};

// How long a run's process may take, even on a machine busy with much else.
constexpr int RunDeadlineMs = 10 * 60 * 1000;

// Filled by main: runs and jobs are at least 1, exactly one of server and outDir is set, outDir
// and truthDir are absolute, and seed is given or drawn.
struct Options
{
    int runs = 0;
    int jobs = 1;
    quint64 seed = 0;
    // Empty when the logs go to outDir.
    QUrl server;
    QString outDir;
    QString truthDir;
    QString reportDir;
};

// What the parent learns of a finished run.
struct Outcome
{
    QStringList run;           // the run line's fields, without "run"
    QList<QStringList> groups; // the group lines' fields, without "group"
    // The run line's last field, or the parent's own account when there is no run line; empty for
    // a run that went through.
    QString problem;
    // True only when the process exited normally with code 0 and its outcome field is not
    // "failed".
    bool ok = false;
    // Measured by the parent from just before the process starts to its end, start-up included.
    qint64 wallMs = 0;
};

// Drives the child processes from one event loop: run() starts up to jobs of them, each finished()
// starts the next until none is left, then the truth and, if asked, the report are written.
class Simulation
{
public:
    explicit Simulation(const Options &options) : options(options) {}

    int run();

private:
    void startNext();
    void finished(int index, QProcess *process, int exitCode, QProcess::ExitStatus status);
    bool writeTruth(QString *error);
    int report();
    void summarizeReport();

    Options options;
    // Holds a run-N folder for each live run, its temporary folder and result file; each is
    // removed when its run ends.
    QTemporaryDir work;
    // Time of day of each run, indexed by run index; drawn in run() before any process starts.
    QList<int> dayMs;
    // Keyed by run index, so truth.csv lists runs in order however they finish.
    QMap<int, Outcome> outcomes;
    // Runs start in index order; this is the next one.
    int nextIndex = 0;
    // Processes started and not yet finished; the loop quits when it is 0 and nothing is left to
    // start.
    int running = 0;
    QEventLoop loop;
    // Per-run wall clocks, started just before each process starts.
    QMap<int, QElapsedTimer> started;
};

int Simulation::run()
{
    // Without a temporary folder no run can get its own folder or result file, so nothing starts.
    if (!work.isValid()) {
        say(stderr,
            QStringLiteral("veltrano-simulate: no temporary folder: ") + work.errorString());
        return 2;
    }
    // Distinct times of day, so that every run has a seed of its own.
    QRandomGenerator generator(options.seed);
    QSet<int> taken;
    // Draws until there are runs distinct millisecond-of-day values; a repeat is drawn again, and
    // the same study seed always yields the same list.
    while (dayMs.size() < options.runs) {
        // 86400000 ms make a day, so ms ranges over 00:00:00.000 to 23:59:59.999.
        const int ms = int(generator.bounded(86400000u));
        if (!taken.contains(ms)) {
            taken.insert(ms);
            dayMs << ms;
        }
    }
    say(stdout, QStringLiteral("veltrano-simulate: %1 runs, %2 at a time, study seed %3")
                    .arg(options.runs)
                    .arg(options.jobs)
                    .arg(options.seed));
    QElapsedTimer took;
    took.start();
    // At most jobs processes, fewer when there are fewer runs: --runs 3 --jobs 8 starts 3.
    for (int i = 0; i < options.jobs && nextIndex < options.runs; ++i)
        startNext();
    // Returns when finished() quits the loop after the last run.
    if (running > 0)
        loop.exec();
    const double seconds = took.elapsed() / 1000.0;

    int ok = 0;
    qint64 runMs = 0;
    QMap<QString, int> problems;
    // runMs sums each run's wall time, so the per-run figure below averages processes that ran
    // side by side.
    for (const Outcome &outcome : std::as_const(outcomes)) {
        ok += outcome.ok;
        runMs += outcome.wallMs;
        if (!outcome.ok)
            ++problems[outcome.problem];
    }
    // Runs with no usable result have ok false, so they count as failed too.
    const int failed = options.runs - ok;
    say(stdout, QStringLiteral("runs made: %1").arg(options.runs));
    if (options.outDir.isEmpty())
        say(stdout, QStringLiteral("uploaded with a matching receipt: %1").arg(ok));
    else
        say(stdout, QStringLiteral("written to %1: %2")
                        .arg(QDir::toNativeSeparators(options.outDir))
                        .arg(ok));
    say(stdout, QStringLiteral("failed: %1").arg(failed));
    for (auto it = problems.cbegin(); it != problems.cend(); ++it)
        say(stdout, QStringLiteral("  %1 x %2").arg(it.value()).arg(it.key()));
    // Looks for an HTTP 429 rejection in any problem text, so the hint below prints once.
    const bool limited = std::any_of(problems.keyBegin(), problems.keyEnd(), [](const QString &p) {
        return p.contains(QLatin1String("error 429"));
    });
    if (limited)
        say(stdout, QStringLiteral("  (429: the study server limits uploads per client address, "
                                   "and all of a pilot's come from this one; see "
                                   "docs/server.md on piloting against a deployed server)"));
    // With 20 runs in 120.0 s, 10.0 runs a minute; the per-run seconds sum wall times over runs,
    // so with several jobs they can exceed total time divided by runs.
    say(stdout, QStringLiteral("time taken: %1 s, %2 s per run in its process, %3 runs a minute")
                    .arg(seconds, 0, 'f', 1)
                    .arg(options.runs ? runMs / 1000.0 / options.runs : 0.0, 0, 'f', 2)
                    .arg(seconds > 0 ? options.runs * 60.0 / seconds : 0.0, 0, 'f', 1));
    QString error;
    if (!writeTruth(&error)) {
        say(stderr, QStringLiteral("veltrano-simulate: ") + error);
        return 1;
    }
    say(stdout, QStringLiteral("what the participants did: %1")
                    .arg(QDir::toNativeSeparators(
                        QDir(options.truthDir).filePath(QStringLiteral("truth.csv")))));
    // A failed run gives 1, and so does any non-zero status from the report, whether 1 or 2.
    int status = failed == 0 ? 0 : 1;
    if (!options.reportDir.isEmpty()) {
        const int reported = report();
        status = qMax(status, reported == 0 ? 0 : 1);
    }
    return status;
}

void Simulation::startNext()
{
    // The index is claimed and counted as running before the process starts, so each finished()
    // has a matching increment.
    const int index = nextIndex++;
    ++running;
    // run-1, run-2 and so on, one-based like the log names.
    const QString runDir = work.filePath(QStringLiteral("run-%1").arg(index + 1));
    QDir().mkpath(runDir);
    auto *process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The run's log file lives in a temporary folder of its own, which goes
    // at the end whatever the run leaves there.
    for (const char *variable : {"TMPDIR", "TEMP", "TMP"})
        environment.insert(QLatin1String(variable), QDir::toNativeSeparators(runDir));
    // Offscreen unless the caller chose a platform, so the runs need no display.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    // The arena's diagnostic lines are no one's concern here.
    process->setStandardOutputFile(QProcess::nullDevice());
    // The child is this same program, recognized by --child in main; it gets its index, time of
    // day, study seed and result path.
    QStringList arguments{
        QStringLiteral("--child"),     QString::number(index),
        QStringLiteral("--time"),      QString::number(dayMs[index]),
        QStringLiteral("--seed-from"), QString::number(options.seed),
        QStringLiteral("--result"),    QDir(runDir).filePath(QStringLiteral("result.txt"))};
    // Exactly one of the two is passed, as main has checked.
    if (options.outDir.isEmpty())
        arguments << QStringLiteral("--server") << options.server.toString();
    else
        arguments << QStringLiteral("--out") << options.outDir;
    // With the process as context, the connections go when deleteLater() deletes it.
    QObject::connect(process, &QProcess::finished, process,
                     [this, index, process](int exitCode, QProcess::ExitStatus status) {
                         finished(index, process, exitCode, status);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [this, index, process](QProcess::ProcessError error) {
                         // A process that fails to start emits no finished signal, so it is ended
                         // here as a crash with code -1; other errors are left to finished.
                         if (error == QProcess::FailedToStart)
                             finished(index, process, -1, QProcess::CrashExit);
                     });
    // A run takes seconds; one that hangs is ended, and counts as failed.
    auto *deadline = new QTimer(process);
    // Parented to the process, so it goes with it whether or not it fired.
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, process, [process] {
        // The property lets finished() name the deadline, not a crash, as the reason; kill() makes
        // the process end with a crash exit.
        process->setProperty("overdue", true);
        process->kill();
    });
    deadline->start(RunDeadlineMs);
    started[index].start();
    // The program's own file, so the child runs the same build.
    process->start(QCoreApplication::applicationFilePath(), arguments);
}

void Simulation::finished(int index, QProcess *process, int exitCode, QProcess::ExitStatus status)
{
    Outcome outcome;
    outcome.wallMs = started[index].elapsed();
    const QString runDir = work.filePath(QStringLiteral("run-%1").arg(index + 1));
    QFile result(QDir(runDir).filePath(QStringLiteral("result.txt")));
    if (result.open(QIODevice::ReadOnly)) {
        // Each line is split on tabs; the empty line after the final newline gives the kind "" and
        // is ignored.
        for (const QString &line : QString::fromUtf8(result.readAll()).split(QLatin1Char('\n'))) {
            QStringList fields = line.split(QLatin1Char('\t'));
            const QString kind = fields.takeFirst();
            // A run line is taken only with exactly as many fields as TruthRunsHeader has columns;
            // any other leaves run empty, as if the child wrote none.
            if (kind == QLatin1String("run") && fields.size() == TruthRunsHeader.size())
                outcome.run = fields;
            else if (kind == QLatin1String("group"))
                outcome.groups << fields;
        }
    }
    if (outcome.run.isEmpty()) {
        const QString errors = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
        // Without a run line the reason is chosen in this order: deadline passed, crash or failed
        // start, then an ordinary exit without result.
        outcome.problem =
            process->property("overdue").toBool()
                ? QStringLiteral("the run did not end within %1 minutes").arg(RunDeadlineMs / 60000)
            : status == QProcess::CrashExit
                ? QStringLiteral("the run's process crashed or could not start: ") +
                      process->errorString()
                : QStringLiteral("the run's process ended (%1) without a result").arg(exitCode);
        // Only the last line of the child's stderr is appended.
        if (!errors.isEmpty())
            outcome.problem += QStringLiteral(": ") + errors.section(QLatin1Char('\n'), -1);
    } else {
        // The child's own problem, empty when the run went through.
        outcome.problem = outcome.run.last();
        // The outcome column is found by name in the header, so the check follows the column
        // wherever it stands.
        outcome.ok = exitCode == 0 && status == QProcess::NormalExit &&
                     outcome.run[TruthRunsHeader.indexOf(QStringLiteral("outcome"))] !=
                         QLatin1String("failed");
        if (!outcome.ok && outcome.problem.isEmpty())
            outcome.problem = QStringLiteral("the run's process ended with %1").arg(exitCode);
    }
    outcomes.insert(index, outcome);
    process->deleteLater();
    // Removes the run's temporary folder with its log and result file, which have been read by
    // now.
    QDir(runDir).removeRecursively();
    --running;
    say(stderr, QStringLiteral("run %1 of %2: %3 (%4 s)%5")
                    .arg(index + 1)
                    .arg(options.runs)
                    .arg(outcome.ok ? QStringLiteral("ok") : QStringLiteral("failed"))
                    .arg(outcome.wallMs / 1000.0, 0, 'f', 1)
                    .arg(outcome.ok ? QString() : QStringLiteral(": ") + outcome.problem));
    // Each finished run starts the next, keeping up to jobs processes busy; the loop quits only
    // when nothing remains to start and none is running.
    if (nextIndex < options.runs)
        startNext();
    else if (running == 0)
        loop.quit();
}

bool Simulation::writeTruth(QString *error)
{
    // Creates the truth folder if needed, since --truth may name one that does not exist yet.
    QDir().mkpath(options.truthDir);
    const QDir dir(options.truthDir);
    CsvWriter runs, groups;
    if (!runs.open(dir.filePath(QStringLiteral("truth.csv")), TruthRunsHeader) ||
        !groups.open(dir.filePath(QStringLiteral("truth-groups.csv")), TruthGroupsHeader)) {
        *error = QStringLiteral("cannot write the truth into %1")
                     .arg(QDir::toNativeSeparators(options.truthDir));
        return false;
    }
    // In run-index order, as outcomes is a QMap.
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        const Outcome &outcome = it.value();
        if (outcome.run.isEmpty()) {
            // A run whose process said nothing: what the study drew for it.
            const QTime time = QTime(0, 0).addMSecs(dayMs[it.key()]);
            // A run with no run line still gets a row: its number, time of day and seed come from
            // what the parent drew.
            runs << qint64(it.key() + 1) << timeText(time) << qint64(StudyConditions::seedOf(time));
            // From column 3, map, up to but not including outcome at 23 - 4 = 19: sixteen empty
            // cells, then the last four columns.
            for (qsizetype i = 3; i < TruthRunsHeader.size() - 4; ++i)
                runs.skip();
            runs << QStringLiteral("failed") << QStringLiteral("") << QStringLiteral("")
                 << outcome.problem;
            runs.endRow();
            continue;
        }
        for (const QString &value : outcome.run)
            runs << value;
        runs.endRow();
        for (const QStringList &group : outcome.groups) {
            // Group fields [run, arena, index, x, y, ms] become run, started_at, seed, arena,
            // index, anchor_x, anchor_y, achieved_ms: field 0, two from the run line, then fields
            // 1 to 5.
            groups << group.value(0) << outcome.run.value(1) << outcome.run.value(2);
            for (qsizetype i = 1; i < group.size(); ++i)
                groups << group[i];
            groups.endRow();
        }
    }
    // Closing writes both files out; either failing fails the truth.
    if (!runs.close() || !groups.close()) {
        *error = QStringLiteral("cannot write the truth: ") + runs.errorString();
        return false;
    }
    return true;
}

int Simulation::report()
{
    // veltrano-report is looked for in the folder this program runs from.
    QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("veltrano-report"));
#ifdef Q_OS_WIN
    program += QStringLiteral(".exe");
#endif
    QStringList arguments{QStringLiteral("--out"), options.reportDir};
    // With --out the log folder is the SOURCE; for --server the report gets none and falls back to
    // VELTRANO_DSN, inherited from this process, so its absence is caught here.
    if (!options.outDir.isEmpty()) {
        arguments << options.outDir;
    } else if (qEnvironmentVariableIsEmpty("VELTRANO_DSN")) {
        say(stderr, QStringLiteral("veltrano-simulate: for a report on what the study server "
                                   "stored, VELTRANO_DSN names its database"));
        return 2;
    }
    say(stdout, QStringLiteral("veltrano-report ") + arguments.join(QLatin1Char(' ')));
    QProcess reporter;
    // The report's own output and progress go straight to this program's streams.
    reporter.setProcessChannelMode(QProcess::ForwardedChannels);
    reporter.start(program, arguments);
    if (!reporter.waitForStarted()) {
        say(stderr, QStringLiteral("veltrano-simulate: cannot start %1: %2")
                        .arg(QDir::toNativeSeparators(program), reporter.errorString()));
        return 2;
    }
    // -1 waits without a time limit.
    reporter.waitForFinished(-1);
    // A crashed report counts as status 2.
    const int status = reporter.exitStatus() == QProcess::NormalExit ? reporter.exitCode() : 2;
    // runs.csv is read even when the report failed; a missing file is said so.
    summarizeReport();
    return status;
}

void Simulation::summarizeReport()
{
    // Every simulated run is sound: one the report does not find intact, or
    // whose replay it flags, is a fault of the report or of the program.
    QFile file(QDir(options.reportDir).filePath(QStringLiteral("runs.csv")));
    // Text mode turns CRLF into newlines before the split below.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        say(stdout, QStringLiteral("the report: no runs.csv to read"));
        return;
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The first line is the header; columns are found by name, so their order in runs.csv does not
    // matter.
    const QStringList header = CsvWriter::fieldsOf(lines.takeFirst());
    const auto column = [&header](const char *name) { return header.indexOf(QLatin1String(name)); };
    const qsizetype run = column("run"), integrity = column("integrity"),
                    line = column("integrity_line"), reason = column("integrity_reason"),
                    flaggedGroups = column("replay_flagged_groups"), flags = column("replay_flags");
    // Any of the six columns missing gives -1 and stops the summary.
    if (qMin(qMin(run, integrity), qMin(flaggedGroups, flags)) < 0 || qMin(line, reason) < 0) {
        say(stdout, QStringLiteral("the report: runs.csv lacks its integrity or replay columns"));
        return;
    }
    // The fixed order of the counts line; a word no run has shows as 0, and other words are
    // counted but not shown there.
    const QStringList words{QStringLiteral("intact"), QStringLiteral("altered"),
                            QStringLiteral("ends early"), QStringLiteral("unreadable")};
    QMap<QString, int> byIntegrity;
    int runs = 0, flagged = 0, flaggedRuns = 0;
    QStringList notIntact, flaggedExamples;
    for (const QString &text : std::as_const(lines)) {
        // Skips the empty line after the last row.
        if (text.isEmpty())
            continue;
        const QStringList fields = CsvWriter::fieldsOf(text);
        ++runs;
        const QString word = fields.value(integrity);
        ++byIntegrity[word];
        if (word != QLatin1String("intact"))
            notIntact << QStringLiteral("%1: %2 at line %3: %4")
                             .arg(fields.value(run), word, fields.value(line),
                                  fields.value(reason));
        // A missing or non-numeric count reads as 0.
        const int groups = fields.value(flaggedGroups).toInt();
        flagged += groups;
        if (groups > 0) {
            ++flaggedRuns;
            flaggedExamples << fields.value(run) + QStringLiteral(": ") + fields.value(flags);
        }
    }
    QStringList counts;
    for (const QString &word : words)
        counts << QStringLiteral("%1 %2").arg(byIntegrity.value(word)).arg(word);
    say(stdout, QStringLiteral("the report: %1 runs, %2").arg(runs).arg(counts.join(", ")));
    // At most five examples of each kind are printed.
    for (const QString &example : notIntact.mid(0, 5))
        say(stdout, QStringLiteral("  not intact: ") + example);
    say(stdout,
        QStringLiteral("replayed groups flagged: %1 in %2 runs").arg(flagged).arg(flaggedRuns));
    for (const QString &example : flaggedExamples.mid(0, 5))
        say(stdout, QStringLiteral("  flagged: ") + example);
}

QString optionValue(const QStringList &arguments, const QString &name)
{
    const qsizetype at = arguments.indexOf(name);
    // The value after name: for {"--time", "5"} and name "--time" it is "5"; empty when name is
    // absent or last.
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

// Reads the child's arguments by position rather than with a parser, as main's parser declares
// neither --child, --time nor --result.
int childMain(int argc, char **argv)
{
    // Set before QApplication is built, since the platform is chosen then.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication, not a QCoreApplication, since the child opens the program's windows.
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString outDir = optionValue(arguments, QStringLiteral("--out"));
    // With --out the child passes an empty QUrl, which runOne takes as no upload.
    return runOne(optionValue(arguments, QStringLiteral("--child")).toInt(),
                  optionValue(arguments, QStringLiteral("--time")).toInt(),
                  optionValue(arguments, QStringLiteral("--seed-from")).toULongLong(),
                  outDir.isEmpty() ? QUrl(optionValue(arguments, QStringLiteral("--server")))
                                   : QUrl(),
                  outDir, optionValue(arguments, QStringLiteral("--result")));
}

} // namespace

int main(int argc, char **argv)
{
    // --child is looked for at any position and before the parser, which would reject the child's
    // undeclared options.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0)
            return childMain(argc, argv);
    }

    // The parent opens no windows, so a QCoreApplication suffices.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrano-simulate"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Pilots a study: simulated participants go through the program's real windows, and "
        "their logs go to the study server or into a folder, with what each participant did "
        "(truth.csv, truth-groups.csv) beside them.\n\nExit status: 0 when every run went "
        "through (and, with --report, the report found every run intact); 1 when a run failed, "
        "or the report found a run not intact, skipped a file or could not be made; 2 on wrong "
        "arguments."));
    parser.addHelpOption();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("How many runs."),
                                  QStringLiteral("N"));
    const QCommandLineOption jobs(QStringLiteral("jobs"),
                                  QStringLiteral("How many runs at a time (default 1)."),
                                  QStringLiteral("J"), QStringLiteral("1"));
    const QCommandLineOption seedFrom(
        QStringLiteral("seed-from"),
        QStringLiteral("The study's seed, from which every run's time of day and participant "
                       "are drawn (default: a random one, printed)."),
        QStringLiteral("S"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Upload every log to this upload endpoint, e.g. "
                                                   "http://127.0.0.1:8080/veltrano/upload.php."),
                                    QStringLiteral("URL"));
    const QCommandLineOption out(QStringLiteral("out"),
                                 QStringLiteral("Write every log into this folder instead."),
                                 QStringLiteral("DIR"));
    const QCommandLineOption truth(
        QStringLiteral("truth"),
        QStringLiteral("Where truth.csv and truth-groups.csv go (default: the --out folder, or "
                       "the --report folder, or the current one)."),
        QStringLiteral("DIR"));
    const QCommandLineOption reportOption(
        QStringLiteral("report"),
        QStringLiteral("Run veltrano-report over what was stored, into this folder (for "
                       "--server, VELTRANO_DSN names the server's database)."),
        QStringLiteral("DIR"));
    parser.addOptions({runs, jobs, seedFrom, server, out, truth, reportOption});
    const auto wrong = [&parser](const QString &why) {
        say(stderr, QStringLiteral("veltrano-simulate: ") + why);
        say(stderr, parser.helpText());
        return 2;
    };
    if (!parser.parse(app.arguments()))
        return wrong(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        say(stdout, parser.helpText());
        return 0;
    }

    Options options;
    bool ok = false;
    // A missing, non-numeric or zero count all return 2.
    options.runs = parser.value(runs).toInt(&ok);
    if (!ok || options.runs < 1)
        return wrong(QStringLiteral("--runs takes a number of runs, 1 or more"));
    options.jobs = parser.value(jobs).toInt(&ok);
    if (!ok || options.jobs < 1)
        return wrong(QStringLiteral("--jobs takes a number, 1 or more"));
    if (parser.isSet(seedFrom)) {
        options.seed = parser.value(seedFrom).toULongLong(&ok);
        if (!ok)
            return wrong(QStringLiteral("--seed-from takes a whole number"));
    } else {
        // Without --seed-from, a 32-bit seed from the system generator; run() prints it so the
        // pilot can be repeated with --seed-from.
        options.seed = QRandomGenerator::system()->generate();
    }
    // Both given or neither given is wrong.
    if (parser.isSet(server) == parser.isSet(out))
        return wrong(QStringLiteral("give either --server URL or --out DIR"));
    if (parser.isSet(server)) {
        // Strict parsing; the URL must then have a host and an http or https scheme.
        options.server = QUrl(parser.value(server), QUrl::StrictMode);
        if (!options.server.isValid() || options.server.host().isEmpty() ||
            (options.server.scheme() != QLatin1String("http") &&
             options.server.scheme() != QLatin1String("https")))
            return wrong(QStringLiteral("--server takes the upload endpoint's http or https URL"));
        if (options.server.path().isEmpty() || options.server.path() == QLatin1String("/"))
            options.server.setPath(StudySettings::uploadUrl().path());
    } else {
        // Made absolute and created up front, so a folder that cannot be made stops the program
        // with 2 before any run starts.
        options.outDir = QDir(parser.value(out)).absolutePath();
        if (!QDir().mkpath(options.outDir))
            return wrong(QStringLiteral("cannot make the folder ") + parser.value(out));
    }
    options.reportDir = parser.value(reportOption);
    // Precedence: --truth, then the --out folder, then the --report folder, then the current
    // folder.
    options.truthDir = parser.isSet(truth)            ? parser.value(truth)
                       : !options.outDir.isEmpty()    ? options.outDir
                       : !options.reportDir.isEmpty() ? options.reportDir
                                                      : QDir::currentPath();
    options.truthDir = QDir(options.truthDir).absolutePath();

    Simulation simulation(options);
    return simulation.run();
}
