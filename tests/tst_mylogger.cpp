// Guards the study log's file format: the header, the "<ms> : <text>" lines,
// reading back without disturbing the writer, and a log whose file cannot be
// written, which is kept whole all the same.
#include "base/mylogger.h"
#include "support/fulldisk.h"
#include "support/tempdiroverride.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

namespace {

// The file is written in text mode: on disk each line ends in the system's
// line end, while reading it back gives line feeds alone.
#ifdef Q_OS_WIN
const QByteArray lineEndOnDisk = "\r\n";
#else
const QByteArray lineEndOnDisk = "\n";
#endif

} // namespace

class TestMyLogger : public QObject
{
    Q_OBJECT

private slots:
    void freshLogHoldsOnlyTheHeaderLine();
    void headerNamesTheGivenStartTime();
    void firstEventIsStampedNearZero();
    void eventLinesHaveTimeSeparatorAndText_data();
    void eventLinesHaveTimeSeparatorAndText();
    void readingBackLeavesTheWritePositionAlone();
    void eachLineIsOnDiskWhenLogEventReturns();
    void linesEndInTheSystemsLineEndOnDiskAndInLineFeedsReadBack();
    void temporaryLogHasARecognisableNameInTheTempDirectory();
    void temporaryLogIsInTheSystemsOwnTemporaryDirectory();
    void namedFileIsUsedWhenGiven();
    void logThatCannotBeWrittenIsKeptWhole_data();
    void logThatCannotBeWrittenIsKeptWhole();
    void fileCutShortByAFullDiskIsNamedIncomplete();
    void removeFileDeletesTheLogFromDisk();
    void logInMemoryWritesTheSameLinesAndNoFile();
};

void TestMyLogger::freshLogHoldsOnlyTheHeaderLine()
{
    MyLogger log{QString()};
    const QString text = log.contents();
    QVERIFY2(QRegularExpression(QStringLiteral("^Started at \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\n$"))
                 .match(text)
                 .hasMatch(),
             qPrintable(text));
    QFile::remove(log.fileName());
}

void TestMyLogger::headerNamesTheGivenStartTime()
{
    MyLogger log(QString(), QTime(7, 5, 3, 9));
    QCOMPARE(log.contents(), QStringLiteral("Started at 07:05:03.009\n"));
    QFile::remove(log.fileName());
}

void TestMyLogger::firstEventIsStampedNearZero()
{
    MyLogger log{QString()};
    log.logEvent(QStringLiteral("first"));
    const QStringList lines = log.contents().split('\n');
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+) : first$")).match(lines.value(1));
    QVERIFY2(m.hasMatch(), qPrintable(lines.value(1)));
    QVERIFY(m.captured(1).toInt() < 50);
    QFile::remove(log.fileName());
}

void TestMyLogger::eventLinesHaveTimeSeparatorAndText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ordinary") << QStringLiteral("Chose map type rooms.png");
    QTest::newRow("empty text keeps the trailing blank") << QString();
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  Robot Group move command:  ");
    QTest::newRow("separator inside the text") << QStringLiteral("a : b");
}

void TestMyLogger::eventLinesHaveTimeSeparatorAndText()
{
    QFETCH(QString, text);
    MyLogger log{QString()};
    log.logEvent(text);
    const QString second = log.contents().section('\n', 1, 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^(0|[1-9]\\d*) : ")).match(second).hasMatch(),
             qPrintable(second));
    QCOMPARE(second.mid(second.indexOf(QLatin1String(" : ")) + 3), text);
    QVERIFY(log.contents().endsWith(text + '\n'));
    QFile::remove(log.fileName());
}

void TestMyLogger::readingBackLeavesTheWritePositionAlone()
{
    MyLogger log{QString()};
    log.logEvent(QStringLiteral("one"));
    const QString first = log.contents();
    QCOMPARE(log.contents(), first);
    log.logEvent(QStringLiteral("two"));
    const QStringList lines = log.contents().split('\n');
    QCOMPARE(lines.size(), 4); // header, one, two, and the empty rest after the last line feed
    QVERIFY(lines[1].endsWith(QLatin1String(" : one")));
    QVERIFY(lines[2].endsWith(QLatin1String(" : two")));
    QVERIFY(lines[3].isEmpty());
    QFile::remove(log.fileName());
}

void TestMyLogger::eachLineIsOnDiskWhenLogEventReturns()
{
    MyLogger log{QString()};
    log.logEvent(QStringLiteral("flushed"));
    QFile file(log.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(QString::fromUtf8(file.readAll()), log.contents());
    QFile::remove(log.fileName());
}

void TestMyLogger::linesEndInTheSystemsLineEndOnDiskAndInLineFeedsReadBack()
{
    MyLogger log{QString()};
    log.logEvent(QStringLiteral("first"));
    log.logEvent(QStringLiteral("second"));
    const QString text = log.contents();
    QCOMPARE(text.count('\n'), 3);
    QVERIFY(!text.contains('\r'));

    QFile file(log.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes, text.toUtf8().replace("\n", lineEndOnDisk));
    file.close();
    QFile::remove(log.fileName());
}

// The file must be in the directory as soon as the log exists, without anyone
// asking for its name: a participant looks for it there.
void TestMyLogger::temporaryLogHasARecognisableNameInTheTempDirectory()
{
    QTemporaryDir dir;
    std::unique_ptr<MyLogger> created;
    {
        TempDirOverride temp(dir.path());
        created = std::make_unique<MyLogger>(QString());
    }
    MyLogger &log = *created;
    log.logEvent(QStringLiteral("on disk"));

    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^veltrano-log-\\w{6}\\.txt$"))
                 .match(files[0])
                 .hasMatch(),
             qPrintable(files[0]));
    QCOMPARE(QFileInfo(log.fileName()).fileName(), files[0]);
}

// Where the participant is told to look for it: on Windows %TEMP% (which
// Windows asks after TMP), elsewhere the directory that TMPDIR names.
void TestMyLogger::temporaryLogIsInTheSystemsOwnTemporaryDirectory()
{
    MyLogger log{QString()};
    const QFileInfo file(log.fileName());
    QCOMPARE(file.absolutePath(), QDir::tempPath());
#ifdef Q_OS_WIN
    const QString named = qEnvironmentVariable(qEnvironmentVariableIsSet("TMP") ? "TMP" : "TEMP");
    QCOMPARE(QDir::toNativeSeparators(file.absolutePath()).toLower(),
             QDir::toNativeSeparators(QDir::cleanPath(named)).toLower());
#endif
    QVERIFY(file.fileName().startsWith(QLatin1String("veltrano-log-")));
    log.removeFile();
}

void TestMyLogger::namedFileIsUsedWhenGiven()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.txt"));
    {
        MyLogger log(path);
        log.logEvent(QStringLiteral("named"));
        QCOMPARE(log.fileName(), path);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().endsWith(" : named" + lineEndOnDisk));
}

void TestMyLogger::logThatCannotBeWrittenIsKeptWhole_data()
{
    QTest::addColumn<QString>("tempDir");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("missing temporary directory") << "/nonexistent/veltrano-test-dir" << QString();
    QTest::newRow("temporary directory is a file") << "FILE" << QString();
    // Every write fails as on a full disk.
    if (QFile::exists(QStringLiteral("/dev/full")))
        QTest::newRow("full disk") << QString() << "/dev/full";
}

// The run goes on whatever happens to the file: every line is in the log the
// upload shows and sends, and no file is named that does not hold it.
void TestMyLogger::logThatCannotBeWrittenIsKeptWhole()
{
    QFETCH(QString, tempDir);
    QFETCH(QString, fileName);
    QTemporaryFile notADirectory;
    if (tempDir == QLatin1String("FILE")) {
        QVERIFY(notADirectory.open());
        tempDir = notADirectory.fileName();
    }
    std::unique_ptr<TempDirOverride> temp;
    if (!tempDir.isEmpty())
        temp = std::make_unique<TempDirOverride>(tempDir);
    MyLogger log(fileName, QTime(9, 30));
    temp.reset();
    log.logEvent(QStringLiteral("first"));
    log.logEvent(QStringLiteral("second"));
    log.syncToDisk();

    const QStringList lines = log.contents().split('\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("Started at 09:30:00.000"));
    QVERIFY(lines[1].endsWith(QLatin1String(" : first")));
    QVERIFY(lines[2].endsWith(QLatin1String(" : second")));
    QCOMPARE(lines[3], QString());
    QCOMPARE(log.fileName(), QString());
}

// A disk that fills up while the run goes on leaves the start of the log in
// its file, the last line cut: the file's name must not pass it off as the
// log, and it goes with the log's removal.
void TestMyLogger::fileCutShortByAFullDiskIsNamedIncomplete()
{
    if (!FullDisk::isAvailable())
        QSKIP("no file size limit to fill the disk with here");
    QTemporaryDir dir;
    TempDirOverride temp(dir.path());
    std::unique_ptr<MyLogger> log;
    QString path;
    {
        FullDisk full(4096);
        QVERIFY(full.isFull());
        log = std::make_unique<MyLogger>(QString());
        path = log->fileName();
        for (int i = 0; log->contents().size() < 8192; ++i)
            log->logEvent(QStringLiteral("Left Mouse Down at Position: (%1, -250.5)").arg(i));
    }

    QCOMPARE(log->fileName(), QString());
    QVERIFY(!QFile::exists(path));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    const QFileInfo kept(path);
    QCOMPARE(files[0], kept.completeBaseName() + QStringLiteral("-incomplete.txt"));
    QFile partial(dir.filePath(files[0]));
    QVERIFY(partial.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray cut = partial.readAll();
    QVERIFY(!cut.isEmpty() && cut.size() <= 4096);
    QVERIFY(log->contents().toUtf8().startsWith(cut));
    partial.close();

    log->removeFile();
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestMyLogger::removeFileDeletesTheLogFromDisk()
{
    MyLogger log{QString()};
    const QString path = log.fileName();
    QVERIFY(QFile::exists(path));
    log.removeFile();
    QVERIFY(!QFile::exists(path));
    log.logEvent(QStringLiteral("after removal"));
    QVERIFY(!QFile::exists(path));
}

// A replay writes its arenas' lines into memory: the same text as a log on
// disk, with the times its clock gives, and nothing in the temporary directory.
void TestMyLogger::logInMemoryWritesTheSameLinesAndNoFile()
{
    QTemporaryDir dir;
    {
        TempDirOverride temp(dir.path());
        std::unique_ptr<MyLogger> log = MyLogger::inMemory(QTime(8, 12, 31, 415));
        qint64 now = 0;
        log->setTimeSource([&now] { return now; });
        log->logEvent(QStringLiteral("ArenaScene Started"));
        now = 1350;
        log->logEvent(QStringLiteral("Created Robot Name 0"));
        QCOMPARE(log->contents(), QStringLiteral("Started at 08:12:31.415\n"
                                                 "0 : ArenaScene Started\n"
                                                 "1350 : Created Robot Name 0\n"));
        QCOMPARE(log->fileName(), QString());
    }
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestMyLogger)
#include "tst_mylogger.moc"
