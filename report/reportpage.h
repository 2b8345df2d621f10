#ifndef REPORTPAGE_H
#define REPORTPAGE_H

#include <QList>
#include <QString>

struct ModelEstimates;
struct RunSummary;

// report.html: the tables' key figures and the pictures on one page, which a
// browser opens from the report's folder without a server (the pictures are
// files beside it, linked by relative paths).
namespace ReportPage {

// The model's section shows its estimates and figure (modelFigure, beside
// the page) where a model was fitted, or why it was not (modelProblem);
// nothing where none was asked for. The inputs' problems (files skipped or
// counted once, one line a reason) head the list of problems.
QString html(const QList<RunSummary> &runs, const QString &plotFile, const QStringList &tableFiles,
             const ModelEstimates *model = nullptr, const QString &modelFigure = QString(),
             const QString &modelProblem = QString(),
             const QStringList &inputProblems = QStringList());

} // namespace ReportPage

#endif
