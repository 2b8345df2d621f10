#ifndef VERIFIEDRUN_H
#define VERIFIEDRUN_H

#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
#include "base/studylogreader.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QTime>

// What a log says about its run once RunVerifier has walked it: its arenas,
// their groups and the participant's commands, as far as the log follows
// from its seed; and, if it does not, the first line that does not.
struct VerifiedRun
{
    // One arena of the run, from its "ArenaScene Started" line on.
    struct Arena
    {
        StudyArenas::Plan plan;
        int firstLine = 0;
        qint64 startMs = 0;
        // When the arena stopped: its page left, the tutorial or the test
        // ended; -1 while the log does not say.
        qint64 endMs = -1;
        // The run's generator just before the arena was built: a replay
        // takes up the sequence here.
        quint32 randomState = 0;
        // The participant's presses, selections and commands in the arena,
        // in the log's order.
        QList<StudyLogReader::Event> input;
    };

    struct Group
    {
        int arena = 0; // index into arenas
        int index = 0; // 1, 2, ... in the order of creation within its arena
        int order = 0;
        QList<QPointF> spots; // the anchor first
        qint64 createdMs = 0;
        int createdLine = 0;
        // -1 and 0 for a group the log never reports achieved.
        qint64 achievedMs = -1;
        int achievedLine = 0;
    };

    QString name;
    int lineCount = 0;
    QTime startTime;
    quint32 seed = 0;
    StudyConditions conditions;
    bool conditionsRead = false;

    // What the seed and the arenas prove of the log: intact (every line
    // follows), altered at problemLine, ends early (every line follows, but
    // the log stops before the run's end: cut off at problemLine, or ended
    // inside it), or unreadable (no header to take the seed from).
    enum class Integrity { Intact, Altered, EndsEarly, Unreadable };
    // How far the log reaches, from its own lines whether or not they follow:
    // the conditions drawn after consent, the tutorial, the test, the survey,
    // and the survey concluded. None for a log without a single event.
    enum class Stage { None, Consent, Tutorial, Test, Survey, Complete };

    Integrity integrity = Integrity::Unreadable;
    Stage stageReached = Stage::None;
    bool verified = false; // intact
    int problemLine = 0;
    QString problem;

    // The words the report's tables use.
    static QString integrityWord(Integrity integrity)
    {
        switch (integrity) {
        case Integrity::Intact:
            return QStringLiteral("intact");
        case Integrity::Altered:
            return QStringLiteral("altered");
        case Integrity::EndsEarly:
            return QStringLiteral("ends early");
        case Integrity::Unreadable:
            break;
        }
        return QStringLiteral("unreadable");
    }
    // Empty for None.
    static QString stageWord(Stage stage)
    {
        switch (stage) {
        case Stage::None:
            break;
        case Stage::Consent:
            return QStringLiteral("consent");
        case Stage::Tutorial:
            return QStringLiteral("tutorial");
        case Stage::Test:
            return QStringLiteral("test");
        case Stage::Survey:
            return QStringLiteral("survey");
        case Stage::Complete:
            return QStringLiteral("complete");
        }
        return QString();
    }

    QList<Arena> arenas;
    QList<Group> groups;

    qint64 tutorialEndMs = -1;
    qint64 testShownMs = -1;
    qint64 testCompleteMs = -1; // the last group achieved and the window closing
    qint64 testEndMs = -1;
    qint64 surveyEndMs = -1;
    // Index 1 to 5; -1 where the survey was left before the question.
    int answers[6] = {-1, -1, -1, -1, -1, -1};

    int testArena() const
    {
        for (int i = 0; i < int(arenas.size()); ++i) {
            if (arenas[i].plan.name == StudyArenas::test().name)
                return i;
        }
        return -1;
    }
};

#endif
