#ifndef UNINSTALLERLAUNCHER_H
#define UNINSTALLERLAUNCHER_H

#include <QString>

// Starts the uninstaller that the installer put beside the program. The start
// is detached and its outcome is not examined: where there is no uninstaller
// (a machine without the installed program) nothing happens.
class UninstallerLauncher
{
public:
    virtual ~UninstallerLauncher() = default;

    // The command line, quoted so that the blanks in the path do not split it.
    static QString commandLine();

    virtual void launch(const QString &commandLine);
};

#endif
