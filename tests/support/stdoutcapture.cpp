/*
 * Redirects the process's standard output descriptor into a temporary file while the object lives,
 * then restores it and echoes the captured lines that the drop pattern does not match. lines()
 * rereads the file at any time, and the destructor reads it one last time before restoring.
 */
#include "stdoutcapture.h"

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture(const QRegularExpression &dropped) : dropped(dropped)
{
    if (!file.open())
        return;
    // Flushing first keeps text buffered before the capture from landing in the file.
    std::fflush(stdout);
    savedStdout = dup(STDOUT_FILENO);
    dup2(file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    // savedStdout stays -1 when the file could not open, so nothing was redirected and nothing is
    // replayed.
    if (savedStdout < 0)
        return;
    const QStringList captured = lines();
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    for (const QString &line : captured) {
        // An empty pattern drops nothing; otherwise each matching line is left out.
        if (dropped.pattern().isEmpty() || !dropped.match(line).hasMatch())
            std::printf("%s\n", qPrintable(line));
    }
    std::fflush(stdout);
}

QStringList StdoutCapture::lines()
{
    std::fflush(stdout);
    QFile reader(file.fileName());
    if (!reader.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(reader.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QRegularExpression StdoutCapture::selectionDiagnostics()
{
    return QRegularExpression(QStringLiteral(
        "^(Mouse press at \\(-?\\d+\\.\\d\\d, -?\\d+\\.\\d\\d\\) collides with \\d+ items|"
        "Deselecting all the robots\\.|Selected a Robot\\.|Number of robots selected: \\d+)$"));
}
