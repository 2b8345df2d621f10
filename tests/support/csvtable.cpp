/*
 * Parses a CSV file into a header and rows in one pass over its characters, tracking only whether
 * it is inside quotes. Any problem sets error and returns early without rows, so callers check
 * error before using header or rows. value() and rowsOf() then look up cells by column name and
 * rows by their first field.
 */
#include "csvtable.h"

#include "support/gzipreader.h"

#include <QFile>

CsvTable CsvTable::read(const QString &path)
{
    CsvTable table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.error = file.errorString();
        return table;
    }
    QByteArray bytes = file.readAll();
    // A compressed table, as gzip readers see it.
    if (path.endsWith(QLatin1String(".gz"))) {
        // If inflating fails, its message is left in table.error and returned as is.
        bytes = GzipReader::inflate(bytes, &table.error);
        if (!table.error.isEmpty())
            return table;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        table.error = QStringLiteral("starts with a byte order mark");
        return table;
    }
    if (bytes.contains('\r')) {
        table.error = QStringLiteral("holds a carriage return");
        return table;
    }
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character: the field "a""b" reads
            // as a"b.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            fields << field;
            field.clear();
            lines << fields;
            fields.clear();
        } else {
            field += c;
        }
    }
    // Every line must end in a newline. Text left in field or fields, or an unclosed quote, means
    // the last line was not ended.
    if (!field.isEmpty() || !fields.isEmpty() || quoted) {
        table.error = QStringLiteral("the last line is not ended");
        return table;
    }
    if (lines.isEmpty()) {
        table.error = QStringLiteral("no header line");
        return table;
    }
    table.header = lines.takeFirst();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].size() != table.header.size()) {
            // Data rows are counted from 1 after the header, so the first row below the header is
            // row 1.
            table.error = QStringLiteral("row %1 has %2 fields, the header %3")
                              .arg(i + 1)
                              .arg(lines[i].size())
                              .arg(table.header.size());
            return table;
        }
    }
    table.rows = lines;
    return table;
}

QString CsvTable::value(qsizetype row, const QString &column) const
{
    // An unknown column gives index -1 and a missing row an empty list; QList::value turns both
    // into an empty string.
    return rows.value(row).value(columnOf(column));
}

QList<QStringList> CsvTable::rowsOf(const QString &run) const
{
    QList<QStringList> found;
    for (const QStringList &row : rows) {
        // Each ended line adds its last field, so every row holds at least one field for first()
        // to return.
        if (row.first() == run)
            found << row;
    }
    return found;
}
