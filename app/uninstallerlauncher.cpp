/*
 * Splits the quoted command line into a program and its arguments and starts it detached, without
 * checking whether it started; an empty line starts nothing.
 */
#include "uninstallerlauncher.h"

#include <QProcess>
#include <QStringList>

QString UninstallerLauncher::commandLine()
{
    return QStringLiteral("\"C:\\Program Files\\Veltrano\\Uninstall.exe\"");
}

void UninstallerLauncher::launch(const QString &commandLine)
{
    QStringList words = QProcess::splitCommand(commandLine);
    if (words.isEmpty())
        return;
    const QString program = words.takeFirst();
    QProcess::startDetached(program, words);
}
