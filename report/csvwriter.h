#ifndef CSVWRITER_H
#define CSVWRITER_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// One table as a CSV file that R's read.csv and pandas' read_csv read without
// options: UTF-8 without a byte order mark, a header line, commas, fields
// quoted only where they hold a comma, a quote or a line break, and an empty
// field where a value is missing.
//
// A large table can be written gzip-compressed (a ".csv.gz" file), which
// pandas' read_csv, R's read.csv and data.table's fread read as they are. It
// is written as a series of gzip members, one per piece of about a
// megabyte, each compressed by Qt's own zlib (qCompress); gzip readers read
// such a file as the one text it holds.
class CsvWriter
{
public:
    enum class Compression { None, Gzip };

    bool open(const QString &path, const QStringList &header,
              Compression compression = Compression::None);
    bool close();
    QString errorString() const { return file.errorString(); }

    CsvWriter &operator<<(const QString &text);
    CsvWriter &operator<<(qint64 number);
    CsvWriter &operator<<(int number) { return *this << qint64(number); }
    // Six significant digits, as the log writes coordinates.
    CsvWriter &operator<<(double number);
    CsvWriter &operator<<(bool value);
    // An empty field.
    CsvWriter &skip();
    // A number, or an empty field where it is negative (not known).
    CsvWriter &known(qint64 number);
    void endRow();

    // Rows made by a writer that has no file, for another to write: the
    // text of the rows since last taken.
    QByteArray takeRows();
    // A gzip member (gzipMember()) after the rows written so far, in a
    // compressed table: rows compressed elsewhere, on another thread.
    void writeMember(const QByteArray &member);

    // The fields of one line of such a file (or one PHP's fputcsv or
    // pandas' to_csv wrote), read back.
    static QStringList fieldsOf(const QString &line);
    // The gzip member holding the bytes.
    static QByteArray gzipMember(const QByteArray &bytes);

private:
    void separate();
    void flush();

    QFile file;
    QByteArray row;
    bool firstField = true;
    Compression compression = Compression::None;
};

#endif
