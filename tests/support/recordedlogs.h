#ifndef RECORDEDLOGS_H
#define RECORDEDLOGS_H

#include <QString>
#include <QStringList>

// The logs the end-to-end test records (tests/data/recorded: one run on the
// stepped clock for each pair of map and methods), the runs on real timers
// it kept (tests/data/realtimers), and logs of an earlier build of the
// program (tests/data/earlier), kept as it wrote them.
namespace RecordedLogs {

QString folder();
// tests/data/damaged: files made from recorded logs as a researcher's folder
// may hold them: empty, with a byte order mark, Windows line ends, a
// changed header, binary, UTF-16, twice, edited, cut short, an unanswered
// survey question, and a note.
QString damagedFolder();
// The stepped runs' file names, in order.
QStringList names();
// The kept run on real timers that the end-to-end test records anew.
QString realTimerName();
// Every kept run of today's program on real timers, that one first; but
// for the stalled ones.
QStringList realTimerNames();
// Runs on real timers whose event loop was held up (by a loaded machine and
// the end-to-end test's pictures of the windows) until robots lost steps:
// some groups were achieved seconds after their robots could have.
QStringList stalledRunNames();
// The earlier build's logs: its runs on real timers end in -real.log.
QStringList earlierBuildNames();
// The file of either kind of run, by its name.
QString path(const QString &name);
QString text(const QString &name);

} // namespace RecordedLogs

#endif
