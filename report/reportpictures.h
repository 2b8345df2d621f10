#ifndef REPORTPICTURES_H
#define REPORTPICTURES_H

#include "report/plotcanvas.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>

struct ModelEstimates;
struct ReplayedRun;
struct RunSummary;
struct VerifiedRun;

// The report's pictures, drawn with QPainter alone.
namespace ReportPictures {

// The test arena of one run: its map, every robot's replayed path in the
// robot's colour from its start (a ring) to where it stopped (its disc,
// with its name), the target groups numbered in the order they appeared
// (achieved ones filled, the others red-edged) and a legend of the robots'
// colours. A run whose test ended early says so across the top (endedEarly,
// empty for one that did not).
// It is drawn over the given map picture (see mapPicture()), whose side it
// takes.
QImage runPicture(const VerifiedRun &run, const ReplayedRun &replayed, QImage map,
                  const QString &endedEarly = QString());
// A map on white at the given side, scaled by nearest pixels as the arena
// scales it; no name gives white alone.
QImage mapPicture(const QString &mapName, int side);
// Where a scene point of the test arena lies in a run picture of that side.
QPointF pixelOf(const QPointF &scenePoint, int side);

// Completion time by condition (map × selection × movement), a panel for
// each group size: one point per intact run (its median over its achieved
// groups of that size), coloured by map, beside the mean over runs with its
// 95% interval.
PlotCanvas completionFigure(const QList<RunSummary> &runs);
// The model's estimates: each term's ratio of completion times as a point
// with its 95% interval, on a log scale around 1.
PlotCanvas modelFigure(const ModelEstimates &model);
QColor mapColour(const QString &mapName);

} // namespace ReportPictures

#endif
