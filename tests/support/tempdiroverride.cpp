/*
 * Points the temporary directory variables at another folder while the object lives, and restores
 * each one on destruction. The constructor records for every name whether it was set and its value
 * before overwriting it; the destructor writes the saved state back, unsetting a name that was
 * unset. On Windows the reads and writes go through the wide environment functions.
 */
#include "tempdiroverride.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

#ifdef Q_OS_WIN
const char *const names[] = {"TMP", "TEMP"};

// Through the wide API: the path may hold characters that the ANSI code page
// has not (a user folder such as "Zoë" under another code page).
bool read(const char *name, QString *value)
{
    const std::wstring key = QString::fromLatin1(name).toStdWString();
    // Without a buffer the call returns the size needed, terminating null included, or 0 when the
    // variable is absent.
    const DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
    if (size == 0)
        return false;
    std::wstring buffer(size, L'\0');
    // The returned length excludes the null, so substr drops it.
    const DWORD length = GetEnvironmentVariableW(key.c_str(), buffer.data(), size);
    *value = QString::fromStdWString(buffer.substr(0, length));
    return true;
}

void write(const char *name, bool set, const QString &value)
{
    const std::wstring key = QString::fromLatin1(name).toStdWString();
    // A null value deletes the variable, restoring the unset state.
    SetEnvironmentVariableW(key.c_str(), set ? value.toStdWString().c_str() : nullptr);
}
#else
const char *const names[] = {"TMPDIR"};

bool read(const char *name, QString *value)
{
    if (!qEnvironmentVariableIsSet(name))
        return false;
    *value = qEnvironmentVariable(name);
    return true;
}

void write(const char *name, bool set, const QString &value)
{
    if (set)
        qputenv(name, value.toLocal8Bit());
    else
        qunsetenv(name);
}
#endif

} // namespace

TempDirOverride::TempDirOverride(const QString &path)
{
    for (const char *name : names) {
        Saved old{name, false, QString()};
        old.wasSet = read(name, &old.value);
        saved << old;
        write(name, true, path);
    }
}

TempDirOverride::~TempDirOverride()
{
    for (const Saved &old : saved)
        write(old.name, old.wasSet, old.value);
}
