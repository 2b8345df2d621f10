#ifndef GZIPREADER_H
#define GZIPREADER_H

#include <QByteArray>
#include <QString>

// Reads a gzip file the way gzip and zlib's gzread do: member after member,
// each checked against its CRC-32 and length. Written from the format
// alone, to hold the report's own writer to it.
namespace GzipReader {

QByteArray inflate(const QByteArray &file, QString *error);

} // namespace GzipReader

#endif
