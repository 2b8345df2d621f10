// Guards the study log's vocabulary: every event the writers give is read back
// by the log reader into the same kind and fields, and the writers' wording is
// held to the lines of the recorded logs, so neither side can drift alone.
#include "base/studylogevents.h"
#include "base/studylogreader.h"
#include "support/eventrows.h"
#include "support/recordedlogs.h"

#include <QSet>
#include <QTest>

#include <climits>

using Reader = StudyLogReader;
namespace Events = StudyLogEvents;

// Each data row pairs a writer's text with the kind and fields the reader must find in it. Rows
// marked recorded also tie that text to a line some recorded log already holds, so a change of
// wording on either side fails here.
class TestStudyLogEvents : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any row, so every row of writtenEventsReadBack can look up recordedTexts.
    void initTestCase();
    void writtenEventsReadBack_data();
    void writtenEventsReadBack();

private:
    // Filled only by initTestCase; as a set, a text that many logs repeat is held once.
    QSet<QString> recordedTexts; // every event text of the recorded logs
};

void TestStudyLogEvents::initTestCase()
{
    // An empty list would let every recorded row fail for want of a log, so it is refused up
    // front.
    const QStringList names = RecordedLogs::names();
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        // A log the reader does not find clean stops the whole case, named in the message, before
        // any of its texts are taken.
        const StudyLogReader log = StudyLogReader::read(RecordedLogs::text(name));
        QVERIFY2(log.isClean(), qPrintable(name));
        for (const Reader::Event &event : log.events())
            recordedTexts.insert(event.text);
    }
}

// Each row gives, in order: the writer's text, the reader's kind, a string, two integers, a point,
// a list of points and a list of robot names. The exact and recorded columns follow those.
void TestStudyLogEvents::writtenEventsReadBack_data()
{
    EventRows::addColumns(); // the text as the writer gives it
    // The text the writer must give, if pinned; and whether a recorded log
    // holds that very text.
    QTest::addColumn<QString>("exact");
    QTest::addColumn<bool>("recorded");

    // Zero values for the fields an event does not fill, so each row states only what its kind
    // carries.
    const QPointF o;
    const QList<QPointF> none;
    const QStringList nobody;
    // A null text, so the row skips the exact check, which only runs when exact is non-empty.
    const QString unpinned;

    // The run's conditions.
    for (const char *map : {"simple.png", "cavesq.png", "rooms.png"}) {
        // Only the map event fills the string field; both integers stay 0.
        QTest::addRow("map %s", map)
            << Events::mapChosen(QLatin1String(map)) << Reader::MapChosen << QString(map) << 0 << 0
            << o << none << nobody << QStringLiteral("Chose map type %1").arg(map) << true;
    }
    // Methods 1 and 2 both occur in recorded logs, and the first integer carries the number read
    // back.
    for (int method : {1, 2}) {
        QTest::addRow("movement method %d", method)
            << Events::movementMethodChosen(method) << Reader::MovementMethodChosen << "" << method
            << 0 << o << none << nobody << QStringLiteral("Chose movement method %1").arg(method)
            << true;
        // Same number in the same integer field as the movement row, but with a kind of its own.
        QTest::addRow("selection method %d", method)
            << Events::selectionMethodChosen(method) << Reader::SelectionMethodChosen << ""
            << method << 0 << o << none << nobody
            << QStringLiteral("Chose selection method %1").arg(method) << true;
    }

    // An arena's start and its robots.
    QTest::newRow("arena started") << Events::arenaStarted() << Reader::ArenaStarted << "" << 0 << 0
                                   << o << none << nobody << "ArenaScene Started" << true;
    // The robot's name travels in the name list, not in a number field.
    QTest::newRow("robot 0") << Events::robotCreated("0") << Reader::RobotCreated << "" << 0 << 0
                             << o << none << QStringList{"0"} << "Created Robot Name 0" << true;
    // Robot 12 is not recorded, so this row checks only the wording and the read back.
    QTest::newRow("robot 12") << Events::robotCreated("12") << Reader::RobotCreated << "" << 0 << 0
                              << o << none << QStringList{"12"} << "Created Robot Name 12" << false;

    // Target groups.
    QTest::newRow("group of one")
        << Events::targetGroupCreated(1, {{-983.967, -1337.1}}, 2) << Reader::TargetGroupCreated
        << "" << 1 << 2 << o << QList<QPointF>{{-983.967, -1337.1}} << nobody
        << "New Target Group of order 1: (-983.967, -1337.1) 2 events left" << true;
    // A group of four lists its anchors in the order given. Order 4 goes in the first integer and
    // 0 events left in the second.
    const QList<QPointF> four{
        {1403.52, 464.201}, {1153.52, 464.201}, {1403.52, 214.201}, {1153.52, 214.201}};
    QTest::newRow("group of four")
        << Events::targetGroupCreated(4, four, 0) << Reader::TargetGroupCreated << "" << 4 << 0 << o
        << four << nobody
        << "New Target Group of order 4: (1403.52, 464.201) (1153.52, 464.201) (1403.52, "
           "214.201) (1153.52, 214.201) 0 events left"
        << true;
    // Six significant digits, in exponent form below 0.0001 and from a
    // million up, and negative zero as 0; the reader gets the numbers as
    // logged.
    QTest::newRow("group, awkward numbers")
        << Events::targetGroupCreated(
               3, {{-1234.5678, 0.000012345}, {123456789, -0.0001}, {1e6, -0.0}}, 99999)
        << Reader::TargetGroupCreated << "" << 3 << 99999 << o
        << QList<QPointF>{{-1234.57, 1.2345e-05}, {1.23457e+08, -0.0001}, {1e+06, 0}} << nobody
        << "New Target Group of order 3: (-1234.57, 1.2345e-05) (1.23457e+08, -0.0001) (1e+06, 0) "
           "99999 events left"
        << false;
    // The achieved anchor is a single point, and the order goes in the first integer.
    QTest::newRow("achieved") << Events::targetGroupAchieved({147.007, -445.624}, 2)
                              << Reader::TargetGroupAchieved << "" << 2 << 0
                              << QPointF(147.007, -445.624) << none << nobody
                              << "Target with anchor at (147.007, -445.624) and order 2 achieved."
                              << true;
    // A negative order passes through unchanged as -3. -0.000098765432 is below 0.0001, so it is
    // logged as -9.87654e-05, and 987654.321 rounds to 987654.
    QTest::newRow("achieved, awkward numbers")
        << Events::targetGroupAchieved({-0.000098765432, 987654.321}, -3)
        << Reader::TargetGroupAchieved << "" << -3 << 0 << QPointF(-9.87654e-05, 987654) << none
        << nobody << "Target with anchor at (-9.87654e-05, 987654) and order -3 achieved." << false;

    // The mouse.
    QTest::newRow("left press") << Events::leftMouseDown({-1002.59, 0}) << Reader::LeftMouseDown
                                << "" << 0 << 0 << QPointF(-1002.59, 0) << none << nobody
                                << "Left Mouse Down at Position: (-1002.59, 0)" << true;
    // 1/3 and -2/3 come back cut to six significant digits, 0.333333 and -0.666667, not as the
    // doubles given.
    QTest::newRow("left press, many digits")
        << Events::leftMouseDown({1.0 / 3.0, -2.0 / 3.0}) << Reader::LeftMouseDown << "" << 0 << 0
        << QPointF(0.333333, -0.666667) << none << nobody
        << "Left Mouse Down at Position: (0.333333, -0.666667)" << false;
    QTest::newRow("right press") << Events::rightMouseDown({700.086, -501.296})
                                 << Reader::RightMouseDown << "" << 0 << 0
                                 << QPointF(700.086, -501.296) << none << nobody
                                 << "Right Mouse Down at Position: (700.086, -501.296)" << true;
    // 4.32e-13 keeps its exponent form; -1e-5 is written with a two-digit exponent, -1e-05.
    QTest::newRow("right press, tiny")
        << Events::rightMouseDown({4.32e-13, -1e-5}) << Reader::RightMouseDown << "" << 0 << 0
        << QPointF(4.32e-13, -1e-05) << none << nobody
        << "Right Mouse Down at Position: (4.32e-13, -1e-05)" << false;
    // A recorded release has both coordinates equal, 155.575.
    QTest::newRow("release") << Events::leftMouseRelease({155.575, 155.575})
                             << Reader::LeftMouseRelease << "" << 0 << 0
                             << QPointF(155.575, 155.575) << none << nobody
                             << "Left Mouse Release at Position: (155.575, 155.575)" << true;
    // -12345678.9 is past a million, so it becomes -1.23457e+07, and 1e21 becomes 1e+21.
    QTest::newRow("release, large")
        << Events::leftMouseRelease({-12345678.9, 1e21}) << Reader::LeftMouseRelease << "" << 0 << 0
        << QPointF(-1.23457e+07, 1e+21) << none << nobody
        << "Left Mouse Release at Position: (-1.23457e+07, 1e+21)" << false;

    // Selections: the robots in the order given.
    QTest::newRow("empty selection")
        << Events::selectionChanged({}, 0) << Reader::SelectionChanged << "" << 0 << 0 << o << none
        << nobody << "New Robot Selection: {} Size: 0" << true;
    // Each name is followed by a space, so one robot reads "{0 }", while an empty selection reads
    // "{}". The size goes in the second integer.
    QTest::newRow("selection of one")
        << Events::selectionChanged({"0"}, 1) << Reader::SelectionChanged << "" << 0 << 1 << o
        << none << QStringList{"0"} << "New Robot Selection: {0 } Size: 1" << true;
    QTest::newRow("selection of four")
        << Events::selectionChanged({"0", "1", "2", "3"}, 4) << Reader::SelectionChanged << "" << 0
        << 4 << o << none << QStringList{"0", "1", "2", "3"}
        << "New Robot Selection: {0 1 2 3 } Size: 4" << true;
    // The names are neither sorted nor numeric order, so the reader must keep them as logged.
    const QStringList twelve{"3", "10", "0", "11", "1", "2", "4", "5", "6", "7", "8", "9"};
    QTest::newRow("selection of twelve, out of order")
        << Events::selectionChanged(twelve, 12) << Reader::SelectionChanged << "" << 0 << 12 << o
        << none << twelve << "New Robot Selection: {3 10 0 11 1 2 4 5 6 7 8 9 } Size: 12" << false;

    // Move commands.
    QTest::newRow("robot command")
        << Events::robotMoveCommand("0", {1296.46, 812.446}) << Reader::RobotMoveCommand << "" << 0
        << 0 << QPointF(1296.46, 812.446) << none << QStringList{"0"}
        << "Robot 0 ordered to move to (1296.46, 812.446)" << true;
    // The point is the destination, and the one robot's name is in the name list.
    QTest::newRow("robot command, awkward numbers")
        << Events::robotMoveCommand("10", {-2.5e-7, 31415926.5}) << Reader::RobotMoveCommand << ""
        << 0 << 0 << QPointF(-2.5e-07, 3.14159e+07) << none << QStringList{"10"}
        << "Robot 10 ordered to move to (-2.5e-07, 3.14159e+07)" << false;
    // Each robot is written with two spaces before its name and ", " after its destination, the
    // last one included.
    QTest::newRow("group command of one")
        << Events::groupMoveCommand({"2"}, {{-0.5, 1e-6}}) << Reader::GroupMoveCommand << "" << 0
        << 0 << o << QList<QPointF>{{-0.5, 1e-06}} << QStringList{"2"}
        << "Robot Group move command:  2 to (-0.5, 1e-06), " << false;
    QTest::newRow("group command of two")
        << Events::groupMoveCommand({"0", "2"}, {{-99.0709, -449.438}, {150.929, -449.438}})
        << Reader::GroupMoveCommand << "" << 0 << 0 << o
        << QList<QPointF>{{-99.0709, -449.438}, {150.929, -449.438}} << QStringList{"0", "2"}
        << "Robot Group move command:  0 to (-99.0709, -449.438),  2 to (150.929, -449.438), "
        << true;
    const QList<QPointF> square{
        {-721.37, 575.086}, {-471.37, 825.086}, {-721.37, 825.086}, {-471.37, 575.086}};
    QTest::newRow("group command of four")
        << Events::groupMoveCommand({"0", "1", "2", "3"}, square) << Reader::GroupMoveCommand << ""
        << 0 << 0 << o << square << QStringList{"0", "1", "2", "3"}
        << "Robot Group move command:  0 to (-721.37, 575.086),  1 to (-471.37, 825.086),  2 to "
           "(-721.37, 825.086),  3 to (-471.37, 575.086), "
        << true;
    // Twelve destinations whose digits run past what the log keeps, so the expected points must be
    // rounded first.
    QList<QPointF> spread;
    QList<QPointF> spreadAsLogged;
    for (int i = 0; i < twelve.size(); ++i) {
        spread << QPointF(-1000.0 / 7.0 * i, 3.0e-5 * i);
        // Each expected point is passed through six-digit 'g' formatting, which is what the log
        // holds. For i = 1, -142.857142… becomes -142.857 and 3e-05 stays 3e-05.
        spreadAsLogged << QPointF(QString::number(-1000.0 / 7.0 * i, 'g', 6).toDouble(),
                                  QString::number(3.0e-5 * i, 'g', 6).toDouble());
    }
    // The twelve-part text is left unpinned; only its read back is checked.
    QTest::newRow("group command of twelve, out of order")
        << Events::groupMoveCommand(twelve, spread) << Reader::GroupMoveCommand << "" << 0 << 0 << o
        << spreadAsLogged << twelve << unpinned << false;

    // The windows around the arenas.
    QTest::newRow("tutorial concluded")
        << Events::tutorialConcluded() << Reader::TutorialConcluded << "" << 0 << 0 << o << none
        << nobody << "Tutorial is concluded." << true;
    // The wording of this line and the two after it must match the recorded logs exactly, as they
    // are marked recorded.
    QTest::newRow("test set up") << Events::testSetUp() << Reader::TestSetUp << "" << 0 << 0 << o
                                 << none << nobody << "ArenaScene Setup, execing sim.." << true;
    QTest::newRow("arena complete")
        << Events::arenaComplete() << Reader::ArenaComplete << "" << 0 << 0 << o << none << nobody
        << "Arena complete, Group Method Tester window closing." << true;
    QTest::newRow("test concluded") << Events::testConcluded() << Reader::TestConcluded << "" << 0
                                    << 0 << o << none << nobody << "Test is concluded." << true;
    QTest::newRow("survey answer")
        << Events::surveyAnswer(3, 5) << Reader::SurveyAnswer << "" << 3 << 5 << o << none << nobody
        << "Survey: Question 3 answer: 5" << true;
    // Zero question and zero answer are written as they are, and a recorded log holds that line.
    QTest::newRow("survey, unanswered")
        << Events::surveyAnswer(0, 0) << Reader::SurveyAnswer << "" << 0 << 0 << o << none << nobody
        << "Survey: Question 0 answer: 0" << true;
    // INT_MAX is written in full as 2147483647, and a negative answer is kept.
    QTest::newRow("survey, extreme numbers")
        << Events::surveyAnswer(INT_MAX, -7) << Reader::SurveyAnswer << "" << INT_MAX << -7 << o
        << none << nobody << "Survey: Question 2147483647 answer: -7" << false;
    QTest::newRow("survey concluded")
        << Events::surveyConcluded() << Reader::SurveyConcluded << "" << 0 << 0 << o << none
        << nobody << "Survey is concluded." << true;
}

// The pinned text is checked first. Only then is the recorded check made, so it looks up a text
// already known to equal the writer's.
void TestStudyLogEvents::writtenEventsReadBack()
{
    QFETCH(QString, text);
    QFETCH(QString, exact);
    QFETCH(bool, recorded);

    // Unpinned rows carry an empty exact and skip this comparison.
    if (!exact.isEmpty())
        QCOMPARE(text, exact);
    // Every row marked recorded has a pinned text, so exact is never empty here.
    if (recorded)
        QVERIFY2(recordedTexts.contains(exact), qPrintable(exact + " is in no recorded log"));
    // The read back itself is left to EventRows, using the columns the row filled.
    EventRows::verifyReadBack();
}

// The test builds no window, so it needs no GUI application.
QTEST_GUILESS_MAIN(TestStudyLogEvents)
#include "tst_studylogevents.moc"
