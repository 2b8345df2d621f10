#ifndef CSVTABLE_H
#define CSVTABLE_H

#include <QList>
#include <QString>
#include <QStringList>

// A CSV file read back the way R's read.csv and pandas' read_csv read it by
// default: a header line, commas, fields in double quotes where they hold
// commas, quotes (doubled) or line breaks. What such a reader would not take
// (a byte order mark, a carriage return, a row of another width) is an
// error here. A file whose name ends in ".gz" is read as gzip first, as
// those readers do.
struct CsvTable
{
    QStringList header;
    QList<QStringList> rows;
    QString error;

    static CsvTable read(const QString &path);

    qsizetype columnOf(const QString &name) const { return header.indexOf(name); }
    QString value(qsizetype row, const QString &column) const;
    // The rows whose first column (the run) is the given one.
    QList<QStringList> rowsOf(const QString &run) const;
};

#endif
