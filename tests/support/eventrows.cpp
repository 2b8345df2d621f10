#include "eventrows.h"

#include <QTest>

namespace {

// Coordinates to their last bit, and their sign: points compared as QPointF
// are equal within a margin, and any number is equal to zero within 1e-12
// of it.
QStringList digits(const QList<QPointF> &points)
{
    QStringList texts;
    for (const QPointF &at : points)
        texts << QString::number(at.x(), 'g', 17) + QLatin1Char(' ') +
                     QString::number(at.y(), 'g', 17);
    return texts;
}

} // namespace

namespace EventRows {

void addColumns()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<StudyLogReader::Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("value");
    QTest::addColumn<QPointF>("position");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<QStringList>("robots");
}

void verifyReadBack()
{
    QFETCH(QString, text);
    QFETCH(StudyLogReader::Kind, kind);
    QFETCH(QString, name);
    QFETCH(int, number);
    QFETCH(int, value);
    QFETCH(QPointF, position);
    QFETCH(QList<QPointF>, points);
    QFETCH(QStringList, robots);

    StudyLogReader::Event event;
    QVERIFY2(StudyLogReader::readEventText(text, &event), qPrintable(text));
    QCOMPARE(event.kind, kind);
    QCOMPARE(event.text, text);
    QCOMPARE(event.name, name);
    QCOMPARE(event.number, number);
    QCOMPARE(event.value, value);
    QCOMPARE(digits({event.position}), digits({position}));
    QCOMPARE(digits(event.points), digits(points));
    QCOMPARE(event.robots, robots);
}

} // namespace EventRows
