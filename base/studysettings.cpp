#include "studysettings.h"

#include "base/studybuildsettings.h"

namespace StudySettings {

QUrl uploadUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral(VELTRANO_SERVER_SCHEME));
    url.setHost(QStringLiteral(VELTRANO_SERVER_HOST));
    // The scheme's own port is left implicit, so that the request's "Host"
    // field is the bare host name.
    if (VELTRANO_SERVER_PORT != defaultPort(url.scheme()))
        url.setPort(VELTRANO_SERVER_PORT);
    url.setPath(QStringLiteral(VELTRANO_SERVER_PATH));
    return url;
}

int defaultPort(const QString &scheme)
{
    return scheme == QLatin1String("https") ? 443 : 80;
}

QString contactAddress()
{
    return QStringLiteral(VELTRANO_CONTACT_EMAIL);
}

} // namespace StudySettings
