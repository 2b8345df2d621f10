#ifndef MYLOGGER_H
#define MYLOGGER_H

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <QTime>
#include <QTimer>

#include <functional>
#include <memory>

class QIODevice;

// The study log: one append-only text log per run, a header line naming the
// wall-clock start time, then one "<ms> : <text>" line per event. Every line
// is kept in memory and written through to a file at once; the file is
// forced onto the disk at most a second after any event, and whenever the
// run asks (at the end of every window). If the file cannot be created or
// written, the run loses nothing: the log in memory is what the upload shows
// and sends.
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
    // The whole log so far, each line ended by a line feed.
    QString contents();

    // Where the log lives on disk; empty when there is no file that holds
    // the whole log (it could not be created, or a write to it failed: what
    // it holds then is renamed to end in "-incomplete.txt").
    QString fileName() const;
    // Removes the file from disk once its data is safe elsewhere; later events
    // are kept in memory only.
    void removeFile();
    // Makes the system write the file onto the disk now.
    void syncToDisk();

    static QString temporaryFileTemplate();

    // Where the lines' times come from: the milliseconds since the log was
    // created, unless a test that steps its arenas by hand gives their
    // stepped time instead, so that the same input always writes the same log.
    using TimeSource = std::function<qint64()>;
    void setTimeSource(TimeSource source);

    // The longest a written event waits before it is forced onto the disk.
    static constexpr int SyncDelay = 1000;

private:
    // Takes the device (none for a log in memory only), opened or not.
    MyLogger(QIODevice *device, bool opened, const QTime &startTime);
    void begin(bool opened);
    void write(const QString &line);
    void dropFile();
    void markIncomplete();

    QTime startTime;
    QElapsedTimer clock;
    TimeSource timeSource;
    QIODevice *device;
    QTextStream stream;
    QString text;
    QTimer syncTimer;
};

#endif
