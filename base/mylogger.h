#ifndef MYLOGGER_H
#define MYLOGGER_H

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <QTime>

#include <functional>
#include <memory>

class QIODevice;

// The study log: one append-only text file per run, a header line naming the
// wall-clock start time, then one "<ms> : <text>" line per event, each flushed
// to disk as soon as it is written.
class MyLogger
{
public:
    // An empty file name logs to a new temporary file (see temporaryFileTemplate()).
    // The start time names the header; it defaults to the current time of day, and
    // the driver passes the same reading it seeds the random generator with.
    explicit MyLogger(const QString &fileName, const QTime &startTime = QTime::currentTime());
    virtual ~MyLogger();

    // A log that lives in memory only: what a replay of a run writes
    // through the arenas' own code, to be read back with contents().
    static std::unique_ptr<MyLogger> inMemory(const QTime &startTime);

    MyLogger(const MyLogger &) = delete;
    MyLogger &operator=(const MyLogger &) = delete;

    void logEvent(const QString &text);
    QString contents();

    // Where the log lives on disk; empty when the file could not be created.
    QString fileName() const;
    // Removes the file from disk once its data is safe elsewhere; later events
    // are no longer written.
    void removeFile();

    static QString temporaryFileTemplate();

    // Where the lines' times come from: the milliseconds since the log was
    // created, unless a test that steps its arenas by hand gives their
    // stepped time instead, so that the same input always writes the same log.
    using TimeSource = std::function<qint64()>;
    void setTimeSource(TimeSource source);

private:
    // Takes the device, opened or not.
    MyLogger(QIODevice *device, bool opened, const QTime &startTime);
    void begin(bool opened);

    QTime startTime;
    QElapsedTimer clock;
    TimeSource timeSource;
    QIODevice *device;
    QTextStream stream;
};

#endif
