#ifndef STDOUTCAPTURE_H
#define STDOUTCAPTURE_H

#include <QStringList>
#include <QTemporaryFile>

// Collects what the process writes to its standard output while it lives
// (printf and puts included), so tests can read the diagnostic lines.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();

    // Everything written since the capture began, split into lines.
    QStringList lines();

private:
    void restore();

    QTemporaryFile file;
    int savedStdout = -1;
};

#endif
