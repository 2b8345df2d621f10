#ifndef REPORTPAGE_H
#define REPORTPAGE_H

#include <QList>
#include <QString>

struct RunSummary;

// report.html: the tables' key figures and the pictures on one page, which a
// browser opens from the report's folder without a server (the pictures are
// files beside it, linked by relative paths).
namespace ReportPage {

QString html(const QList<RunSummary> &runs, const QString &plotFile, const QStringList &tableFiles);

} // namespace ReportPage

#endif
