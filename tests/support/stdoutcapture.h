#ifndef STDOUTCAPTURE_H
#define STDOUTCAPTURE_H

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryFile>

// Collects what the process writes to its standard output while it lives
// (printf and puts included), so tests can read it. At the end it passes
// everything on but the lines it was told to drop, so the test framework's
// own messages written meanwhile are not lost.
class StdoutCapture
{
public:
    explicit StdoutCapture(const QRegularExpression &dropped = QRegularExpression());
    ~StdoutCapture();

    // Everything written since the capture began, split into lines.
    QStringList lines();

    // The four diagnostic lines of the arena's selection handling.
    static QRegularExpression selectionDiagnostics();

private:
    QTemporaryFile file;
    QRegularExpression dropped;
    int savedStdout = -1;
};

#endif
