#ifndef LOGGEDRUN_H
#define LOGGEDRUN_H

#include "base/studylogreader.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// What a log's own lines say about its run, read whether or not the run
// verifies: the conditions it names, the test's groups and commands, the
// phases' lengths and the survey's answers. Nothing here is inferred from
// the seed or the replay, so an altered or truncated log still gives the
// counts it shows; what the log does not tell stays unknown (-1 or empty),
// never 0.
struct LoggedRun
{
    struct TestGroup
    {
        int index = 0; // 1, 2, ... in the order the log creates them
        int order = 0; // the group's size, 1 to 4
        QPointF anchor;
        qint64 createdMs = -1;
        int createdLine = 0;
        qint64 achievedMs = -1; // -1: the log never reports it achieved
        int achievedLine = 0;
        // Test groups on the map just after it appeared, itself and those
        // created in the same millisecond included.
        int openAtCreation = 0;
        // Move commands (of one robot or a group) logged after its creation
        // and before its achievement, or before the test's end if it never was.
        int commandsWhileOpen = 0;

        qint64 completionMs() const { return achievedMs >= 0 ? achievedMs - createdMs : -1; }
    };

    // A selection change, a move command or a group move command, in any
    // arena of the run.
    struct Command
    {
        // The arena as the report names it ("tutorial-3", "test"): the page
        // whose arenas the log had started last.
        QString arena;
        qint64 ms = 0;
        StudyLogReader::Kind kind = StudyLogReader::SelectionChanged;
        QStringList robots;
        // A move's destination, a group move's right click; none for a
        // selection, or for a group move the log gives no click for.
        QPointF point;
        bool hasPoint = false;
    };

    // The conditions as the log names them; empty or -1 where it does not.
    QString mapName;
    int movementMethod = -1;
    int selectionMethod = -1;

    // Whether the log shows the test's arena at all: without it, the test's
    // counts are unknown rather than zero.
    bool testInLog = false;
    bool testEnded = false; // "Test is concluded." is in the log
    QList<TestGroup> testGroups;
    int testRobotMoveCommands = 0;
    int testGroupMoveCommands = 0;
    // "New Robot Selection" lines in the test. The box selection writes one
    // for every change while a box is dragged and none for a plain click,
    // the click selection one per click that changes it: a count that
    // differs by method for the same choices.
    int testSelectionLines = 0;
    // Move commands whose robots are not those of the command before (the
    // first command counts): how often the participant commanded another
    // selection, read from the command lines that both selection methods
    // write alike.
    int testSelectionChanges = 0;

    QList<Command> commands;

    // Milliseconds; -1 where the log lacks either end.
    qint64 tutorialMs = -1; // first arena's start to "Tutorial is concluded."
    qint64 testMs = -1;     // "ArenaScene Setup, execing sim.." to "Test is concluded."
    qint64 surveyMs = -1;   // "Test is concluded." to "Survey is concluded."

    // Index 1 to 5: the answer 1 to 7; -1 where the participant gave none
    // (the program writes 0 then) or the log has no line for the question.
    int answers[6] = {-1, -1, -1, -1, -1, -1};
    // Whether the log has a line for the question, answered or not.
    bool asked[6] = {false, false, false, false, false, false};

    int testGroupsAchieved() const;
    int testMoveCommands() const { return testRobotMoveCommands + testGroupMoveCommands; }

    static LoggedRun read(const QList<StudyLogReader::Event> &events);
};

#endif
