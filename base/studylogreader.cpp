#include "studylogreader.h"

#include "base/studymaps.h"

#include <QRegularExpression>

namespace {

// A coordinate as the arena writes it: 'g' format, up to 6 significant digits.
const QString number = QStringLiteral("(-?\\d+(?:\\.\\d+)?(?:e[-+]\\d+)?)");
const QString point =
    QStringLiteral("\\(") + number + QStringLiteral(", ") + number + QStringLiteral("\\)");
const QString integer = QStringLiteral("(0|-?[1-9]\\d*)");
const QString robotName = QStringLiteral("(0|[1-9]\\d*)");

QRegularExpression exact(const QString &pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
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
        {"ArenaScene Started", StudyLogReader::ArenaStarted},
        {"Tutorial is concluded.", StudyLogReader::TutorialConcluded},
        {"ArenaScene Setup, execing sim..", StudyLogReader::TestSetUp},
        {"Arena complete, Group Method Tester window closing.", StudyLogReader::ArenaComplete},
        {"Test is concluded.", StudyLogReader::TestConcluded},
        {"Survey is concluded.", StudyLogReader::SurveyConcluded},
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
    static const QRegularExpression press =
        exact(QStringLiteral("(Left|Right) Mouse Down at Position: ") + point);
    static const QRegularExpression release =
        exact(QStringLiteral("Left Mouse Release at Position: ") + point);
    static const QRegularExpression achieved =
        exact(QStringLiteral("Target with anchor at ") + point + QStringLiteral(" and order ") +
              integer + QStringLiteral(" achieved\\."));
    static const QRegularExpression single = exact(QStringLiteral("Robot ") + robotName +
                                                   QStringLiteral(" ordered to move to ") + point);
    QRegularExpressionMatch m;
    if ((m = press.match(text)).hasMatch()) {
        event->kind = m.captured(1) == QLatin1String("Left") ? StudyLogReader::LeftMouseDown
                                                             : StudyLogReader::RightMouseDown;
        event->position = pointFrom(m, 2);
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
    static const QRegularExpression group =
        exact(QStringLiteral("New Target Group of order ") + integer + QStringLiteral(": ((?:") +
              point + QStringLiteral(" )+)") + integer + QStringLiteral(" events left"));
    static const QRegularExpression groupPoint(point + QStringLiteral(" "));
    static const QRegularExpression selection =
        exact(QStringLiteral("New Robot Selection: \\{((?:") + robotName +
              QStringLiteral(" )*)\\} Size: ") + integer);
    static const QRegularExpression command =
        exact(QStringLiteral("Robot Group move command: ((?: ") + robotName +
              QStringLiteral(" to ") + point + QStringLiteral(", )+)"));
    static const QRegularExpression commandEntry(
        QStringLiteral(" ") + robotName + QStringLiteral(" to ") + point + QStringLiteral(", "));
    QRegularExpressionMatch m;
    if ((m = group.match(text)).hasMatch()) {
        event->kind = StudyLogReader::TargetGroupCreated;
        event->number = m.captured(1).toInt();
        event->value = m.captured(m.lastCapturedIndex()).toInt();
        for (auto it = groupPoint.globalMatch(m.captured(2)); it.hasNext();)
            event->points << pointFrom(it.next(), 1);
        return event->points.size() == event->number;
    }
    if ((m = selection.match(text)).hasMatch()) {
        event->kind = StudyLogReader::SelectionChanged;
        event->robots = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        event->value = m.captured(m.lastCapturedIndex()).toInt();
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
    static const QRegularExpression map =
        exact(QStringLiteral("Chose map type (") + mapAlternatives() + QLatin1Char(')'));
    static const QRegularExpression method =
        exact(QStringLiteral("Chose (movement|selection) method ") + integer);
    static const QRegularExpression robot =
        exact(QStringLiteral("Created Robot Name ") + robotName);
    static const QRegularExpression survey = exact(QStringLiteral("Survey: Question ") + integer +
                                                   QStringLiteral(" answer: ") + integer);
    QRegularExpressionMatch m;
    if ((m = map.match(text)).hasMatch()) {
        event->kind = StudyLogReader::MapChosen;
        event->name = m.captured(1);
    } else if ((m = method.match(text)).hasMatch()) {
        event->kind = m.captured(1) == QLatin1String("movement")
                          ? StudyLogReader::MovementMethodChosen
                          : StudyLogReader::SelectionMethodChosen;
        event->number = m.captured(2).toInt();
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
    event->text = text;
    return readPlain(text, event) || readWithPosition(text, event) || readLists(text, event) ||
           readNumbered(text, event);
}

StudyLogReader StudyLogReader::read(const QString &log)
{
    static const QRegularExpression header =
        exact(QStringLiteral("Started at (\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d)"));
    static const QRegularExpression stamped = exact(QStringLiteral("(0|[1-9]\\d{0,17}) : (.*)"));

    StudyLogReader reader;
    QStringList lines = log.split(QLatin1Char('\n'));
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
