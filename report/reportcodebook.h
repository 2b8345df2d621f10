#ifndef REPORTCODEBOOK_H
#define REPORTCODEBOOK_H

#include <QJsonObject>
#include <QString>
#include <QStringList>

// codebook.json: for every column of every table the report writes, what it
// holds, its unit and, for a column of words, the words it takes.
namespace ReportCodebook {

struct Column
{
    const char *name;
    const char *description;
    const char *unit; // empty for none
    QStringList levels;
};

// The columns of the table, as the codebook describes them; empty for a
// table it does not know.
QList<Column> columnsOf(const QString &table);
// Every table the codebook describes.
QStringList tables();
QJsonObject json();

} // namespace ReportCodebook

#endif
