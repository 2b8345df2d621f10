#ifndef REPORTPICTURES_H
#define REPORTPICTURES_H

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>

struct ReplayedRun;
struct RunSummary;
struct VerifiedRun;

// The report's pictures, drawn with QPainter alone.
namespace ReportPictures {

// The test arena of one run: its map, every robot's replayed path in the
// robot's colour from its start (a ring) to where it stopped (its disc), and
// the target groups numbered in the order they appeared.
// It is drawn over the given map picture (see mapPicture()), whose side it
// takes.
QImage runPicture(const VerifiedRun &run, const ReplayedRun &replayed, QImage map);
// A map on white at the given side, scaled by nearest pixels as the arena
// scales it; no name gives white alone.
QImage mapPicture(const QString &mapName, int side);
// Where a scene point of the test arena lies in a run picture of that side.
QPointF pixelOf(const QPointF &scenePoint, int side);

// Every achieved test group's time from its creation to its achievement,
// by condition (map × selection × movement): a box of the middle half with
// its median and each group as a dot, the dots coloured by map.
QImage completionPlot(const QList<RunSummary> &runs, const QSize &size = QSize(1200, 620));
QColor mapColour(const QString &mapName);

} // namespace ReportPictures

#endif
