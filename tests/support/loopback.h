#ifndef LOOPBACK_H
#define LOOPBACK_H

#include <QProcessEnvironment>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class HostProcess;

// Ports of 127.0.0.1 for the servers that the tests start as programs of
// their own, which cannot say which port they were given: a free port is
// asked for, the program started on it, and waited for until it listens.
class Loopback
{
public:
    // A port that nothing listens on just now; 0 if none could be had.
    static quint16 freePort();

    // Starts the program that commandLine gives for a free port (the
    // program first, then its arguments; empty: give up), its output
    // appended to outputFile, and waits until it accepts connections there.
    // Another program may take the port between the question and the start;
    // then the program is stopped and another port is tried. Returns the
    // port, or 0.
    static quint16 start(HostProcess &process,
                         const std::function<QStringList(quint16 port)> &commandLine,
                         const QProcessEnvironment &environment, const QString &outputFile);

private:
    static bool accepts(quint16 port);
};

#endif
