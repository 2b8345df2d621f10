#ifndef HOSTPROCESS_H
#define HOSTPROCESS_H

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A program of the system that the tests run on, such as PHP, started and
// waited for by a test. The tests built for Windows run under Wine on Linux,
// where the program is the Linux one: Wine starts it, but gives no handle to
// wait for it or end it. There it is run through tests/windows/host-run
// (named by VELTRANO_HOST_RUN), which leaves the program's process id and
// exit status in files of a folder of ours.
//
// The program runs in a process group of its own, and stop() ends the whole
// group: a server that forks workers (PHP's, given PHP_CLI_SERVER_WORKERS)
// leaves none of them behind.
class HostProcess
{
public:
    HostProcess();
    ~HostProcess();

    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;

    // The program's output, standard and error, is appended to outputFile.
    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, const QString &outputFile);
    // The folder the program starts in (the test's own unless set).
    void setWorkingDirectory(const QString &folder);
    bool isRunning() const;
    // True when the program ended within the time, by itself, with status 0.
    bool waitForSuccess(int timeout);
    // Asks the program to end, and forces it after five seconds.
    void stop();

    // Where the program finds a file of ours: the Linux path under Wine.
    static QString hostPath(const QString &path);
    // How the program is found: by its name on the system's search path.
    static QString find(const QString &name);
    // Whether the programs run as root on the system, where a test may have
    // to start one as an ordinary user.
    static bool hostIsRoot();
    // Whether this test program is a Windows program running under Wine.
    static bool underWine();

private:
    bool finishedWithin(int timeout);
    QString stateFile(const QString &name) const;

    static QString hostRun();

    QProcess process;
    QTemporaryDir state;
    QString workingDirectory;
    bool runningOnHost = false;
};

#endif
