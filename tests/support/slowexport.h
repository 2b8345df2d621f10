#ifndef SLOWEXPORT_H
#define SLOWEXPORT_H

#include <QByteArray>
#include <QProcess>

class StudyServer;

// A reader of the study server's database that takes its time, as an export
// of many logs does: it opens a read transaction, counts the stored logs and
// keeps the transaction open until told to finish.
class SlowExport
{
public:
    SlowExport() = default;
    ~SlowExport();

    SlowExport(const SlowExport &) = delete;
    SlowExport &operator=(const SlowExport &) = delete;

    // Starts reading and waits until the transaction is open; the number of
    // logs it saw, or -1 if it could not read.
    int start(const StudyServer &server);
    // Ends the transaction; whether the reader ended without an error.
    bool finish();
    QByteArray errors();

private:
    QProcess reader;
};

#endif
