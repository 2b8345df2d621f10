#include "studysettings.h"

#include "studybuildsettings.h"

namespace StudySettings {

QUrl uploadUrl()
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral(VELTRANO_SERVER_HOST));
    url.setPort(VELTRANO_SERVER_PORT);
    url.setPath(QStringLiteral(VELTRANO_SERVER_PATH));
    return url;
}

QString contactAddress()
{
    return QStringLiteral(VELTRANO_CONTACT_EMAIL);
}

} // namespace StudySettings
