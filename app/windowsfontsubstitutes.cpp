/*
 * On Windows, reads the registry's list of font substitutes. For each of the two dialog font names
 * that has a face listed there, Qt is told to draw that face instead; names with no entry are left
 * alone.
 */
#include "windowsfontsubstitutes.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QFont>
#include <QSettings>
#include <QString>
#endif

void WindowsFontSubstitutes::install()
{
#ifdef Q_OS_WIN
    const QSettings substitutes(
        QStringLiteral(
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes"),
        QSettings::NativeFormat);
    for (const char *name : {"MS Shell Dlg 2", "MS Shell Dlg"}) {
        const QString face = substitutes.value(QLatin1String(name)).toString();
        if (!face.isEmpty())
            QFont::insertSubstitution(QLatin1String(name), face);
    }
#endif
}
