#ifndef TEMPDIROVERRIDE_H
#define TEMPDIROVERRIDE_H

#include <QByteArray>
#include <QList>
#include <QString>

// Points the system's temporary directory, as QDir::tempPath() reads it, at
// another folder for as long as it lives: TMPDIR on Unix, TMP and TEMP on
// Windows (which asks them in that order).
class TempDirOverride
{
public:
    explicit TempDirOverride(const QString &path);
    ~TempDirOverride();

    TempDirOverride(const TempDirOverride &) = delete;
    TempDirOverride &operator=(const TempDirOverride &) = delete;

private:
    struct Saved
    {
        const char *name;
        bool wasSet;
        QString value;
    };
    QList<Saved> saved;
};

#endif
