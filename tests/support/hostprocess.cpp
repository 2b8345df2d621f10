/*
 * Starts an outside program either directly as a QProcess or, when VELTRANO_HOST_RUN names a
 * runner, detached through that runner. It then tracks the program by one of two means. Direct
 * runs use QProcess state and exit codes. Runner runs use a temporary state folder: a pid file
 * shows the program started, and a status file shows it ended and holds its exit status. Each
 * method picks its branch from that variable, so it must not change between start and stop.
 */
#include "hostprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

HostProcess::HostProcess() = default;

HostProcess::~HostProcess()
{
    stop();
}

QString HostProcess::hostRun()
{
    return qEnvironmentVariable("VELTRANO_HOST_RUN");
}

QString HostProcess::hostPath(const QString &path)
{
#ifdef Q_OS_WIN
    using UnixFileName = char *(CDECL *)(const wchar_t *);
    // Looked up once: a function found only under Wine converts a Windows path to the Unix one,
    // and its buffer is freed from the process heap.
    static const auto unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixFileName) {
        const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
        if (char *unixPath = unixFileName(native.c_str())) {
            const QString converted = QString::fromUtf8(unixPath);
            HeapFree(GetProcessHeap(), 0, unixPath);
            return converted;
        }
    }
#endif
    // Without Wine, or if the conversion fails, the path is used as given.
    return path;
}

QString HostProcess::find(const QString &name)
{
    // host-run looks the name up on the Linux side's own search path.
    if (!hostRun().isEmpty())
        return name;
    return QStandardPaths::findExecutable(name);
}

bool HostProcess::underWine()
{
#ifdef Q_OS_WIN
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}

bool HostProcess::hostIsRoot()
{
#ifdef Q_OS_WIN
    // Under Wine the environment is the Linux side's.
    return qEnvironmentVariable("USER") == QLatin1String("root");
#else
    return geteuid() == 0;
#endif
}

void HostProcess::setWorkingDirectory(const QString &folder)
{
    workingDirectory = folder;
}

QString HostProcess::stateFile(const QString &name) const
{
    return state.filePath(name);
}

bool HostProcess::start(const QString &program, const QStringList &arguments,
                        const QProcessEnvironment &environment, const QString &outputFile)
{
    // A program still running from an earlier start is ended first.
    stop();
    const QString runner = hostRun();
    if (runner.isEmpty()) {
        process.setProcessEnvironment(environment);
        // A file, not a pipe: a pipe nobody reads would stall the program.
        process.setStandardOutputFile(outputFile, QIODevice::Append);
        process.setStandardErrorFile(outputFile, QIODevice::Append);
        process.setWorkingDirectory(workingDirectory);
#ifndef Q_OS_WIN
        // The child leads a new process group so stop can signal the whole group, workers
        // included.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
        process.start(program, arguments);
        return process.waitForStarted(5000);
    }

    // The pid and status files need the state folder; if it could not be created, nothing starts.
    if (!state.isValid())
        return false;
    // Files left from an earlier run would make the program look started or already finished.
    QFile::remove(stateFile(QStringLiteral("pid")));
    QFile::remove(stateFile(QStringLiteral("status")));
    QFile output(outputFile);
    // Opening for append creates the output file, so a path that cannot be written fails here,
    // before launching.
    if (!output.open(QIODevice::Append))
        return false;
    output.close();
    QProcess launcher;
    launcher.setProgram(runner);
    QStringList line{program};
    line += arguments;
    if (!workingDirectory.isEmpty())
        line = QStringList{QStringLiteral("--cd"), hostPath(workingDirectory)} + line;
    // The runner gets the state folder, then the output file, then optionally --cd and a folder,
    // then the program and its arguments, with paths converted for the Linux side.
    launcher.setArguments(QStringList{hostPath(state.path()), hostPath(outputFile)} + line);
    launcher.setProcessEnvironment(environment);
    launcher.startDetached();
    QElapsedTimer waited;
    waited.start();
    // The program counts as started only once the runner writes the pid file, within ten seconds.
    while (waited.elapsed() < 10000) {
        if (QFile::exists(stateFile(QStringLiteral("pid")))) {
            runningOnHost = true;
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

bool HostProcess::isRunning() const
{
    if (hostRun().isEmpty())
        return process.state() == QProcess::Running;
    // Until the status file appears, the program counts as running.
    return runningOnHost && !QFile::exists(stateFile(QStringLiteral("status")));
}

bool HostProcess::finishedWithin(int timeout)
{
    if (hostRun().isEmpty())
        return process.state() == QProcess::NotRunning || process.waitForFinished(timeout);
    QElapsedTimer waited;
    waited.start();
    while (isRunning()) {
        if (waited.elapsed() > timeout)
            return false;
        QThread::msleep(20);
    }
    return true;
}

bool HostProcess::waitForSuccess(int timeout)
{
    if (!finishedWithin(timeout))
        return false;
    if (hostRun().isEmpty())
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    QFile status(stateFile(QStringLiteral("status")));
    // The status file holds the exit status as text, and only 0 counts as success.
    return status.open(QIODevice::ReadOnly) && status.readAll().trimmed() == "0";
}

void HostProcess::stop()
{
    if (!isRunning())
        return;
    if (hostRun().isEmpty()) {
#ifdef Q_OS_WIN
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
#else
        const pid_t group = pid_t(process.processId());
        ::kill(-group, SIGTERM);
        if (!process.waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            process.waitForFinished(5000);
        }
        // Workers that were busy may end a moment after their parent.
        for (int waited = 0; waited < 100 && ::kill(-group, 0) == 0; ++waited)
            QThread::msleep(20);
        ::kill(-group, SIGKILL);
#endif
        return;
    }
    // Asks the runner to end the program, then waits up to ten seconds for the status file.
    QProcess::startDetached(hostRun(), {QStringLiteral("--stop"), hostPath(state.path())});
    finishedWithin(10000);
    runningOnHost = false;
}
