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
class CsvWriter
{
public:
    bool open(const QString &path, const QStringList &header);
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

private:
    void separate();

    QFile file;
    QByteArray row;
    bool firstField = true;
};

#endif
