#include "csvwriter.h"

#include <charconv>

bool CsvWriter::open(const QString &path, const QStringList &header)
{
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString &name : header)
        *this << name;
    endRow();
    return true;
}

bool CsvWriter::close()
{
    file.write(row);
    row.clear();
    const bool written = file.error() == QFileDevice::NoError;
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

void CsvWriter::separate()
{
    if (!firstField)
        row += ',';
    firstField = false;
}

CsvWriter &CsvWriter::operator<<(const QString &text)
{
    separate();
    const QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r')) {
        row += '"';
        row += QByteArray(bytes).replace('"', "\"\"");
        row += '"';
    } else {
        row += bytes;
    }
    return *this;
}

CsvWriter &CsvWriter::operator<<(qint64 number)
{
    separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    row.append(digits, end - digits);
    return *this;
}

CsvWriter &CsvWriter::operator<<(double number)
{
    separate();
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::general, 6).ptr;
    row.append(digits, end - digits);
    return *this;
}

CsvWriter &CsvWriter::operator<<(bool value)
{
    separate();
    row += value ? "true" : "false";
    return *this;
}

CsvWriter &CsvWriter::skip()
{
    separate();
    return *this;
}

CsvWriter &CsvWriter::known(qint64 number)
{
    return number < 0 ? skip() : *this << number;
}

void CsvWriter::endRow()
{
    row += '\n';
    firstField = true;
    // Written in large pieces: a report may hold millions of rows.
    if (row.size() > 1 << 16) {
        file.write(row);
        row.clear();
    }
}
