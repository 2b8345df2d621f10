#ifndef STUDYSETTINGS_H
#define STUDYSETTINGS_H

#include <QString>
#include <QUrl>

// What the study's researchers fix when they build the program: where the log
// is uploaded and whom participants may write to. The program reads no
// configuration when it runs.
namespace StudySettings {

QUrl uploadUrl();
// The port a URL of this scheme ("http" or "https") means when it names none.
int defaultPort(const QString &scheme);
QString contactAddress();

} // namespace StudySettings

#endif
