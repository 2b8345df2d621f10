#include "csvwriter.h"

#include <QtEndian>

#include <array>
#include <charconv>

namespace {

// Uncompressed bytes per gzip member: large enough that the compression
// loses little to the members' restarts.
constexpr qsizetype memberSize = 1 << 20;

quint32 crc32(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> entries{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

} // namespace

QStringList CsvWriter::fieldsOf(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

QByteArray CsvWriter::gzipMember(const QByteArray &bytes)
{
    // qCompress gives the length (4 bytes), a zlib header (2 bytes), the
    // deflate stream and the zlib checksum (4 bytes); gzip wants the same
    // deflate stream between its own header and trailer.
    // The fastest level: a third of the time of the default for a sixth more
    // bytes, where a study's trajectories run to hundreds of megabytes.
    const QByteArray zlib = qCompress(bytes, 1);
    const QByteArray deflate = zlib.mid(6, zlib.size() - 10);
    // Magic, deflate, no flags, no time, no extra flags, unknown system.
    QByteArray member("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    member += deflate;
    char trailer[8];
    qToLittleEndian(crc32(bytes), trailer);
    qToLittleEndian(quint32(bytes.size()), trailer + 4);
    member.append(trailer, 8);
    return member;
}

void CsvWriter::flush()
{
    if (row.isEmpty())
        return;
    file.write(compression == Compression::Gzip ? gzipMember(row) : row);
    row.clear();
}

bool CsvWriter::open(const QString &path, const QStringList &header, Compression newCompression)
{
    compression = newCompression;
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
    flush();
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
    if (file.isOpen() && row.size() > (compression == Compression::Gzip ? memberSize : 1 << 16))
        flush();
}

QByteArray CsvWriter::takeRows()
{
    QByteArray rows;
    rows.swap(row);
    return rows;
}

void CsvWriter::writeMember(const QByteArray &member)
{
    flush();
    file.write(member);
}
