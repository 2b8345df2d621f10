#ifndef LOGEVENTS_H
#define LOGEVENTS_H

#include "base/mylogger.h"

#include <QStringList>

// The event texts of a study log in order, without its header line and
// without the time stamps, so tests can compare what was logged exactly.
inline QStringList logEvents(MyLogger &log)
{
    QStringList events;
    const QStringList lines = log.contents().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype separator = lines[i].indexOf(QLatin1String(" : "));
        events << (separator < 0 ? lines[i] : lines[i].mid(separator + 3));
    }
    return events;
}

#endif
