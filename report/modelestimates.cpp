/*
 * Reads the CSV of fitted model terms into a ModelEstimates. read() first checks the header for
 * every column it needs, then turns each row except the intercept into a Term, with a label that
 * labelOf() builds from the term's name. The fields shared by all rows (formula, groups, runs,
 * converged, warnings) are read again from every row, so the last row's values stand.
 */
#include "modelestimates.h"

#include "report/csvwriter.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>

namespace {

// "C(movement)[T.translation]:C(selection)[T.box]" reads as
// "movement: translation × selection: box".
QString labelOf(const QString &term)
{
    // Each factor must be a whole C(name)[T.level]. Any other factor, as in "Intercept" or a plain
    // numeric term, leaves the term's text as it stands.
    static const QRegularExpression part(QStringLiteral("^C\\((\\w+)\\)\\[T\\.([^\\]]+)\\]$"));
    // The reference level that each factor's ratio is measured against; it is shown only for a
    // single-factor term.
    static const QMap<QString, QString> baselines{
        {"movement", "formation"}, {"selection", "click"}, {"map", "simple"}, {"group_size", "1"}};
    QStringList parts;
    const QStringList factors = term.split(QLatin1Char(':'));
    for (const QString &factor : factors) {
        const QRegularExpressionMatch m = part.match(factor);
        if (!m.hasMatch())
            return term;
        QString name = m.captured(1);
        name.replace(QLatin1Char('_'), QLatin1Char(' '));
        // Example: "C(group_size)[T.3]" has one factor, so it reads "group size: 3 (vs 1)". In an
        // interaction, each factor drops its baseline.
        parts << (factors.size() == 1
                      ? QStringLiteral("%1: %2 (vs %3)")
                            .arg(name, m.captured(2), baselines.value(m.captured(1)))
                      : QStringLiteral("%1: %2").arg(name, m.captured(2)));
    }
    return parts.join(QStringLiteral(" × "));
}

} // namespace

bool ModelEstimates::read(const QString &path, ModelEstimates *estimates, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // Empty lines are dropped, so a trailing newline adds no row.
    const QStringList lines =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) {
        *error = QStringLiteral("empty");
        return false;
    }
    const QStringList header = CsvWriter::fieldsOf(lines.first());
    const auto column = [&header](const char *name) { return header.indexOf(QLatin1String(name)); };
    for (const char *name : {"term", "ratio", "ratio_ci95_low", "ratio_ci95_high", "p_value",
                             "groups", "runs", "formula", "converged", "warnings"}) {
        if (column(name) < 0) {
            *error = QStringLiteral("no column %1").arg(QLatin1String(name));
            return false;
        }
    }
    *estimates = ModelEstimates();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = CsvWriter::fieldsOf(lines[i]);
        if (fields.size() != header.size()) {
            *error = QStringLiteral("line %1 has %2 fields").arg(i + 1).arg(fields.size());
            return false;
        }
        estimates->formula = fields[column("formula")];
        estimates->groups = fields[column("groups")].toInt();
        estimates->runs = fields[column("runs")].toInt();
        estimates->converged = fields[column("converged")] == QLatin1String("True");
        estimates->warnings = fields[column("warnings")];
        if (fields[column("term")] == QLatin1String("Intercept"))
            continue;
        Term term;
        term.term = fields[column("term")];
        term.label = labelOf(term.term);
        term.ratio = fields[column("ratio")].toDouble();
        term.low = fields[column("ratio_ci95_low")].toDouble();
        term.high = fields[column("ratio_ci95_high")].toDouble();
        term.pValue = fields[column("p_value")].toDouble();
        estimates->terms << term;
    }
    return true;
}
