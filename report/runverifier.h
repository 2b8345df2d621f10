#ifndef RUNVERIFIER_H
#define RUNVERIFIER_H

#include "arena/studyarenas.h"
#include "base/studylogreader.h"
#include "report/verifiedrun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class ArenaMaps;
class MyLogger;

// Checks that a log is what the program writes, line by line: every line
// reads as one of the log's events; the lines come in the run's order (the
// conditions, the tutorial's pages, the test, the survey) with times that
// never go back; the three draws are those of the header's seed; and every
// "New Target Group" line, in the tutorial's arenas and in the test, is the
// placement that the run's generator gives on that arena's size and map.
// The placements come from the arena's own code: each arena is built again
// as its page builds it, and asked for a group whenever the log shows the
// program asking for one (at the start, and one replacement per achieved
// group), so the draws spent on rejected places are spent here too.
//
// A log that was edited, cut short or mixed with another fails at the first
// line that does not follow. What the participant clicked cannot be checked
// beyond its form: a press at another point is as good as the one made. A
// selection or command names distinct robots of its arena in the order the
// program listed them, whichever that was; a command's destinations are
// checked against its right click within the six significant digits that
// the log keeps of each number.
//
// Integrity is all the verifier decides (VerifiedRun::integrity); how the
// run's groups were achieved is the replay's evidence, beside it.
class RunVerifier
{
public:
    // With maps, the arenas take their map pictures and walls from there.
    static VerifiedRun verify(const QString &name, const QString &log, ArenaMaps *maps = nullptr);

    ~RunVerifier();

private:
    using Event = StudyLogReader::Event;

    RunVerifier(VerifiedRun *run, ArenaMaps *maps);

    bool walk();
    // Records the problem unless one on an earlier line is known; false.
    bool fail(int line, const QString &reason);
    bool atEnd() const { return next >= events.size(); }
    const Event &peek() const { return events[next]; }
    const Event &take() { return events[next++]; }
    bool expect(StudyLogReader::Kind kind, const QString &text);

    bool conditions();
    bool openPage(const QList<StudyArenas::Plan> &page);
    void closeArenas(qint64 ms);
    // The lines the rebuilt arena wrote since last asked must be the log's
    // next lines.
    bool follow();
    QStringList newPlacementLines();

    // The participant's part of the working arena: presses, selections,
    // commands and the ticks' achieved groups, up to the first line that is
    // none of these.
    bool work();
    bool achieved();
    bool selection(const Event &event);
    bool command(const Event &event);

    bool survey();

    VerifiedRun *run;
    ArenaMaps *maps;
    QList<Event> events;
    qsizetype next = 0;

    std::unique_ptr<MyLogger> placementLog;
    qsizetype placementLinesRead = 0;
    // The working arena, built again for its placements.
    StudyArenas::Arena placement;
    int working = -1; // index into run->arenas
    int firstOfPage = 0;
    // The groups on the working arena's map, in order of creation.
    QList<int> open;
    bool complete = false;
};

#endif
