#ifndef MYLOGGER_H
#define MYLOGGER_H

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <QTime>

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

private:
    QTime startTime;
    QElapsedTimer clock;
    QIODevice *device;
    QTextStream stream;
};

#endif
