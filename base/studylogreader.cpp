/*
 * Turns a study log's text back into typed events, with each event's pattern built from the same
 * wording StudyLogEvents writes with: the literal text escaped, a capture pattern in each %n
 * place, and the whole anchored. read() takes the first line as the header and every other as
 * "<ms> : <text>", handing the text to readEventText, which tries the plain, positioned, list and
 * numbered readers in turn. Any line failing a step becomes a Problem instead of an event.
 */
#include "studylogreader.h"

#include "base/studylogevents.h"
#include "base/studymaps.h"

#include <QRegularExpression>

namespace {

namespace Wording = StudyLogEvents::Wording;

// A coordinate as the log writes it: 'g' format, up to 6 significant digits.
const QString number = QStringLiteral("(-?\\d+(?:\\.\\d+)?(?:e[-+]\\d+)?)");
// No leading zeros are accepted: "07" and "-0" fail, "0" and "-12" match; robot names take no sign
// at all.
const QString integer = QStringLiteral("(0|-?[1-9]\\d*)");
const QString robotName = QStringLiteral("(0|[1-9]\\d*)");

// A wording's pattern: its text literally, with fields[n - 1] for each %n.
QString pattern(const char *wording, const QStringList &fields = {})
{
    // Point "(%1, %2)" with {number, number} becomes the escaped "(", the number pattern, the
    // escaped ", ", the number pattern again and the escaped ")".
    const QString text = QString::fromLatin1(wording);
    QString result;
    qsizetype literal = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('%') || !text[i + 1].isDigit())
            continue;
        result += QRegularExpression::escape(text.mid(literal, i - literal));
        // Only the one digit after % is read, covering %1 to %9; a %n with no field in the list
        // gets an empty pattern from value().
        result += fields.value(text[i + 1].digitValue() - 1);
        literal = i + 2;
        ++i;
    }
    // The text after the last field, or all of it when there is none, is escaped as well.
    return result + QRegularExpression::escape(text.mid(literal));
}

// A list's entries, captured as a whole: one or more of them for repeat "+",
// any number for "*".
QString listOf(const QString &entry, const char *repeat)
{
    // listOf(e, "+") gives "((?:e)+)": the outer group captures the whole run, while captures
    // inside e keep only their last repetition, so the callers re-read each entry with
    // globalMatch.
    return QStringLiteral("((?:") + entry + QStringLiteral(")") + QLatin1String(repeat) +
           QLatin1Char(')');
}

const QString point = pattern(Wording::Point, {number, number});

QRegularExpression exact(const QString &whole)
{
    // Anchored at both ends, so a text with anything before or after the event fails instead of
    // matching a part of it.
    return QRegularExpression(QRegularExpression::anchoredPattern(whole));
}

// Any one of the study's map names, literally.
QString mapAlternatives()
{
    QStringList escaped;
    for (const QString &name : StudyMaps::names())
        escaped << QRegularExpression::escape(name);
    return escaped.join(QLatin1Char('|'));
}

QPointF pointFrom(const QRegularExpressionMatch &m, int first)
{
    return QPointF(m.captured(first).toDouble(), m.captured(first + 1).toDouble());
}

bool readPlain(const QString &text, StudyLogReader::Event *event)
{
    static const struct
    {
        const char *text;
        StudyLogReader::Kind kind;
    } plain[] = {
        {Wording::ArenaStarted, StudyLogReader::ArenaStarted},
        {Wording::TutorialConcluded, StudyLogReader::TutorialConcluded},
        {Wording::TestSetUp, StudyLogReader::TestSetUp},
        {Wording::ArenaComplete, StudyLogReader::ArenaComplete},
        {Wording::TestConcluded, StudyLogReader::TestConcluded},
        {Wording::SurveyConcluded, StudyLogReader::SurveyConcluded},
    };
    for (const auto &p : plain) {
        if (text == QLatin1String(p.text)) {
            event->kind = p.kind;
            return true;
        }
    }
    return false;
}

bool readWithPosition(const QString &text, StudyLogReader::Event *event)
{
    static const QRegularExpression leftPress = exact(pattern(Wording::LeftMouseDown, {point}));
    static const QRegularExpression rightPress = exact(pattern(Wording::RightMouseDown, {point}));
    static const QRegularExpression release = exact(pattern(Wording::LeftMouseRelease, {point}));
    // The point's two captures come first, so the order is capture 3; in single below, the robot
    // name is capture 1 and the point takes captures 2 and 3.
    static const QRegularExpression achieved =
        exact(pattern(Wording::TargetGroupAchieved, {point, integer}));
    static const QRegularExpression single =
        exact(pattern(Wording::RobotMoveCommand, {robotName, point}));
    QRegularExpressionMatch m;
    if ((m = leftPress.match(text)).hasMatch()) {
        event->kind = StudyLogReader::LeftMouseDown;
        event->position = pointFrom(m, 1);
    } else if ((m = rightPress.match(text)).hasMatch()) {
        event->kind = StudyLogReader::RightMouseDown;
        event->position = pointFrom(m, 1);
    } else if ((m = release.match(text)).hasMatch()) {
        event->kind = StudyLogReader::LeftMouseRelease;
        event->position = pointFrom(m, 1);
    } else if ((m = achieved.match(text)).hasMatch()) {
        event->kind = StudyLogReader::TargetGroupAchieved;
        event->position = pointFrom(m, 1);
        event->number = m.captured(3).toInt();
    } else if ((m = single.match(text)).hasMatch()) {
        event->kind = StudyLogReader::RobotMoveCommand;
        event->robots = QStringList{m.captured(1)};
        event->position = pointFrom(m, 2);
    } else {
        return false;
    }
    return true;
}

bool readLists(const QString &text, StudyLogReader::Event *event)
{
    static const QString groupPointPattern = pattern(Wording::TargetGroupPoint, {point});
    static const QRegularExpression group = exact(
        pattern(Wording::TargetGroupCreated, {integer, listOf(groupPointPattern, "+"), integer}));
    static const QRegularExpression groupPoint(groupPointPattern);
    static const QString selectionRobotPattern = pattern(Wording::SelectionRobot, {robotName});
    static const QRegularExpression selection =
        exact(pattern(Wording::SelectionChanged, {listOf(selectionRobotPattern, "*"), integer}));
    static const QRegularExpression selectionRobot(selectionRobotPattern);
    static const QString commandEntryPattern = pattern(Wording::GroupMoveEntry, {robotName, point});
    static const QRegularExpression command =
        exact(pattern(Wording::GroupMoveCommand, {listOf(commandEntryPattern, "+")}));
    static const QRegularExpression commandEntry(commandEntryPattern);
    QRegularExpressionMatch m;
    if ((m = group.match(text)).hasMatch()) {
        event->kind = StudyLogReader::TargetGroupCreated;
        event->number = m.captured(1).toInt();
        // The point pattern inside the list adds its own captures, so the events-left integer is
        // not capture 3; lastCapturedIndex() finds it as the last group.
        event->value = m.captured(m.lastCapturedIndex()).toInt();
        // Capture 2 holds every point, but the inner captures keep only the last, so each point is
        // matched again across that text.
        for (auto it = groupPoint.globalMatch(m.captured(2)); it.hasNext();)
            event->points << pointFrom(it.next(), 1);
        // The order is the number of points: "order 2" with two points reads, with three it is
        // reported as an unknown event.
        return event->points.size() == event->number;
    }
    if ((m = selection.match(text)).hasMatch()) {
        event->kind = StudyLogReader::SelectionChanged;
        for (auto it = selectionRobot.globalMatch(m.captured(1)); it.hasNext();)
            event->robots << it.next().captured(1);
        event->value = m.captured(m.lastCapturedIndex()).toInt();
        // The size must equal the number of robots listed; an empty list with "Size: 0" passes.
        return event->robots.size() == event->value;
    }
    if ((m = command.match(text)).hasMatch()) {
        event->kind = StudyLogReader::GroupMoveCommand;
        for (auto it = commandEntry.globalMatch(m.captured(1)); it.hasNext();) {
            const QRegularExpressionMatch entry = it.next();
            event->robots << entry.captured(1);
            event->points << pointFrom(entry, 2);
        }
        return true;
    }
    return false;
}

bool readNumbered(const QString &text, StudyLogReader::Event *event)
{
    // The alternatives are grouped so that the '|' splits only the map name, not the whole
    // pattern, and capture 1 is the name.
    static const QRegularExpression map = exact(
        pattern(Wording::MapChosen, {QLatin1Char('(') + mapAlternatives() + QLatin1Char(')')}));
    static const QRegularExpression movement =
        exact(pattern(Wording::MovementMethodChosen, {integer}));
    static const QRegularExpression selection =
        exact(pattern(Wording::SelectionMethodChosen, {integer}));
    static const QRegularExpression robot = exact(pattern(Wording::RobotCreated, {robotName}));
    static const QRegularExpression survey =
        exact(pattern(Wording::SurveyAnswer, {integer, integer}));
    QRegularExpressionMatch m;
    if ((m = map.match(text)).hasMatch()) {
        event->kind = StudyLogReader::MapChosen;
        event->name = m.captured(1);
    } else if ((m = movement.match(text)).hasMatch()) {
        event->kind = StudyLogReader::MovementMethodChosen;
        event->number = m.captured(1).toInt();
    } else if ((m = selection.match(text)).hasMatch()) {
        event->kind = StudyLogReader::SelectionMethodChosen;
        event->number = m.captured(1).toInt();
    } else if ((m = robot.match(text)).hasMatch()) {
        event->kind = StudyLogReader::RobotCreated;
        event->robots = QStringList{m.captured(1)};
    } else if ((m = survey.match(text)).hasMatch()) {
        event->kind = StudyLogReader::SurveyAnswer;
        event->number = m.captured(1).toInt();
        event->value = m.captured(2).toInt();
    } else {
        return false;
    }
    return true;
}

} // namespace

bool StudyLogReader::readEventText(const QString &text, Event *event)
{
    // The text is kept as written; each reader sets only the fields its kind uses, and the first
    // reader to accept the text ends the search.
    event->text = text;
    return readPlain(text, event) || readWithPosition(text, event) || readLists(text, event) ||
           readNumbered(text, event);
}

StudyLogReader StudyLogReader::read(const QString &log)
{
    // A header such as 25:00:00.000 matches this pattern, but QTime::fromString rejects it,
    // leaving the start invalid.
    static const QRegularExpression header =
        exact(QStringLiteral("Started at (\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)"));
    // At most eighteen digits after a nonzero first one, so every stamp fits in a qint64 for
    // toLongLong.
    static const QRegularExpression stamped = exact(QStringLiteral("(0|[1-9]\\d{0,17}) : (.*)"));

    StudyLogReader reader;
    QStringList lines = log.split(QLatin1Char('\n'));
    // "a\nb\n" splits into "a", "b" and an empty string; an empty log splits into one empty
    // string, which this also removes, so it reaches the empty-log problem below.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line feed that ends the last line
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1); // a log written in text mode on Windows
        const int number = i + 1;
        if (i == 0) {
            const QRegularExpressionMatch m = header.match(line);
            if (m.hasMatch())
                reader.start = QTime::fromString(m.captured(1), QStringLiteral("hh:mm:ss.zzz"));
            // An unmatched header leaves start as a default QTime, which is invalid, so both a
            // missing and an out-of-range header are reported.
            if (!reader.start.isValid())
                reader.problemList.append({number, line, QStringLiteral("no valid header line")});
            continue;
        }
        const QRegularExpressionMatch m = stamped.match(line);
        if (!m.hasMatch()) {
            reader.problemList.append({number, line, QStringLiteral("no time stamp")});
            continue;
        }
        Event event;
        event.line = number;
        event.milliseconds = m.captured(1).toLongLong();
        // A line whose text fits no event, or whose counts disagree, is reported and left out of
        // the events.
        if (!readEventText(m.captured(2), &event)) {
            reader.problemList.append({number, line, QStringLiteral("unknown event")});
            continue;
        }
        reader.eventList.append(event);
    }
    if (lines.isEmpty())
        reader.problemList.append({1, QString(), QStringLiteral("empty log")});
    return reader;
}
