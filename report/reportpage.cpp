/*
 * Builds the report page as one HTML string, section by section: headline figures, the list of
 * problems, links to the tables, one row per condition, the completion plot, the model's section,
 * one row per run and a gallery of run pictures. Each section is its own function returning
 * finished HTML, and html() joins them in a fixed order. All of them read the same list of run
 * summaries and none of them changes it. Texts taken from runs, file names and the model go
 * through escaped before they reach the page, and row() inserts cells as given, so its callers
 * escape first.
 */
#include "reportpage.h"

#include "report/modelestimates.h"
#include "report/reportpictures.h"
#include "report/runreplay.h"
#include "report/runsummary.h"

#include <QMap>

#include <algorithm>

namespace ReportPage {

namespace {

QString escaped(const QString &text)
{
    // QString::toHtmlEscaped escapes &, <, > and the double quote, so a name or problem text can
    // neither open a tag nor end the attribute it sits in.
    return text.toHtmlEscaped();
}

QString seconds(qint64 ms)
{
    // Milliseconds become seconds with one decimal, so 12500 gives "12.5". A negative value shows
    // as a dash.
    return ms < 0 ? QStringLiteral("–") : QString::number(ms / 1000.0, 'f', 1);
}

QString median(QList<qint64> values)
{
    // The list is taken by value, so sorting it leaves the caller's list in its order. An empty
    // list shows a dash rather than a number.
    if (values.isEmpty())
        return QStringLiteral("–");
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    // With an even count, the two middle values are averaged in integer milliseconds. For example,
    // {1000, 2000, 4001, 9000} gives (2000 + 4001) / 2 = 3000 ms, shown as "3.0".
    return seconds(n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

QString count(int value)
{
    // A negative count shows as a dash, while zero is shown as 0.
    return value < 0 ? QStringLiteral("–") : QString::number(value);
}

QString milliseconds(qint64 ms)
{
    return ms < 0 ? QStringLiteral("–") : QString::number(ms);
}

QString integrityText(const RunSummary &run)
{
    // The result is the integrity word, then the stage only when the log ends early, then ", " and
    // the run's problem text if it has one. The result is plain text that its callers escape.
    QString text = VerifiedRun::integrityWord(run.integrity);
    if (run.integrity == VerifiedRun::Integrity::EndsEarly)
        text += QStringLiteral(" in the ") + VerifiedRun::stageWord(run.stageReached);
    if (!run.problem.isEmpty())
        text += QStringLiteral(", ") + run.problem;
    return text;
}

QString conditionOf(const RunSummary &run)
{
    // This is a dash when the log's conditions were not read; otherwise the map, selection and
    // movement in words. Callers escape the result.
    if (!run.conditionsRead)
        return QStringLiteral("–");
    return QStringLiteral("%1, %2, %3")
        .arg(RunSummary::mapWord(run.conditions.mapName),
             RunSummary::selectionWord(run.conditions.selectionMethod),
             RunSummary::movementWord(run.conditions.movementMethod));
}

// A row of cells; texts are escaped here, and nothing is put into them
// after, so that a run's name holding "%1" stays as it is.
QString row(const QStringList &cells, const QList<bool> &textual, bool failed = false)
{
    // A failed row takes the class that the style tints red.
    QString html = failed ? QStringLiteral("<tr class=\"failed\">") : QStringLiteral("<tr>");
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // textual.value(i) is false past the end of the list, so a list such as {true} makes only
        // the first cell left-aligned and leaves the rest right-aligned as numbers.
        html += textual.value(i) ? QStringLiteral("<td class=\"text\">") : QStringLiteral("<td>");
        html += cells[i] + QStringLiteral("</td>");
    }
    return html + QStringLiteral("</tr>\n");
}

// The style is inlined in the page's head, so the page needs no other file for its look. It
// defines the classes that row, headline, modelSection, gallery and the warnings use.
const char style[] = R"(
body { font-family: sans-serif; margin: 2em; color: #222; }
h1 { margin-bottom: 0.2em; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #ccc; padding: 0.25em 0.6em; text-align: right; }
th { background: #f0f0f0; }
th.text, td.text { text-align: left; }
tr.failed td { background: #fde8e8; }
.figures span { display: inline-block; margin-right: 2em; font-size: 1.2em; }
.figures span.problem { color: #a01010; }
p.warning { color: #a01010; }
.gallery { display: flex; flex-wrap: wrap; gap: 12px; }
.gallery figure { margin: 0; width: 400px; }
.gallery img { width: 400px; height: 400px; border: 1px solid #ccc; }
.gallery figcaption { font-size: 0.85em; }
)";

// The figures that head the page: runs by integrity, groups flagged and
// achieved.
QString headline(const QList<RunSummary> &runs)
{
    int intact = 0, groups = 0, flagged = 0;
    // The array is indexed by the integrity's integer value, so that value must lie in 0 to 3.
    int byIntegrity[4] = {0, 0, 0, 0};
    for (const RunSummary &run : runs) {
        // run.verified adds 0 or 1.
        intact += run.verified;
        ++byIntegrity[int(run.integrity)];
        // A negative count of achieved groups adds nothing rather than lowering the total.
        groups += qMax(0, run.testGroupsAchieved);
        flagged += int(run.flaggedGroups.size());
    }
    // The intact figure comes from verified, not from the Intact slot of byIntegrity. The three
    // other integrity figures come from that array.
    return QStringLiteral("<h1>Veltrano report</h1>\n<p class=\"figures\">"
                          "<span><b>%1</b> runs</span><span><b>%2</b> intact</span>"
                          "<span><b>%3</b> altered</span><span><b>%4</b> ending early</span>"
                          "<span><b>%5</b> unreadable</span>"
                          "<span><b>%6</b> replayed groups flagged</span>"
                          "<span><b>%7</b> test groups achieved</span></p>\n")
        .arg(runs.size())
        .arg(intact)
        .arg(byIntegrity[int(VerifiedRun::Integrity::Altered)])
        .arg(byIntegrity[int(VerifiedRun::Integrity::EndsEarly)])
        .arg(byIntegrity[int(VerifiedRun::Integrity::Unreadable)])
        .arg(flagged)
        .arg(groups);
}

// A run's replayed groups flagged, a few of them; all of them are in
// runs.csv.
QString flaggedText(const RunSummary &run)
{
    // At most three groups are named. With five flagged, the text names the first three and adds
    // "and 2 more".
    const qsizetype shown = qMin<qsizetype>(3, run.flaggedGroups.size());
    // The plural "s" is left off only for exactly one group.
    QString text = QStringLiteral("%1 replayed group%2 flagged: ")
                       .arg(run.flaggedGroups.size())
                       .arg(run.flaggedGroups.size() == 1 ? "" : "s") +
                   run.flaggedGroups.mid(0, shown).join(QStringLiteral("; "));
    if (shown < run.flaggedGroups.size())
        text += QStringLiteral("; and %1 more (replay_flags in runs.csv)")
                    .arg(run.flaggedGroups.size() - shown);
    return text;
}

QString runProblem(const RunSummary &run, const QString &text)
{
    // A list item holding the run's name in bold and a text about it, both escaped here.
    return QStringLiteral("<li><b>") + escaped(run.name) + QStringLiteral("</b>: ") +
           escaped(text) + QStringLiteral("</li>");
}

// The inputs' problems, then each run's: its integrity where it is not
// intact, its replayed groups flagged; or a line saying there are none.
QString problemsList(const QList<RunSummary> &runs, const QStringList &inputProblems)
{
    // The problems are collected as finished list items, so the emptiness check below tells
    // whether anything was found at all.
    QStringList problems;
    for (const QString &problem : inputProblems)
        problems << QStringLiteral("<li>") + escaped(problem) + QStringLiteral("</li>");
    for (const RunSummary &run : runs) {
        // One run can give two items: one for its integrity and one for its flagged groups.
        if (run.integrity != VerifiedRun::Integrity::Intact)
            problems << runProblem(run, integrityText(run));
        if (!run.flaggedGroups.isEmpty())
            problems << runProblem(run, flaggedText(run));
    }
    // With no problems, the heading is left out. Both forms carry the id "problems".
    if (problems.isEmpty())
        return QStringLiteral("<p id=\"problems\">No problems: every file a run, every run "
                              "intact, every replayed group within %1 ms of its log.</p>\n")
            .arg(RunReplay::ToleranceMs);
    return QStringLiteral("<h2>Problems</h2>\n<ul id=\"problems\">\n") +
           problems.join(QLatin1Char('\n')) + QStringLiteral("\n</ul>\n");
}

QString tableLinks(const QStringList &tableFiles)
{
    QString html = QStringLiteral("<p>Tables:");
    // Each file name serves as both the link and its text. It is a path relative to the page, so
    // the tables must sit beside it.
    for (const QString &file : tableFiles)
        html += QStringLiteral(" <a href=\"") + escaped(file) + QStringLiteral("\">") +
                escaped(file) + QStringLiteral("</a>");
    return html + QStringLiteral("</p>\n");
}

// The runs whose logs name their conditions, by condition.
QMap<QString, QList<const RunSummary *>> runsByCondition(const QList<RunSummary> &runs)
{
    // The map stores pointers into runs, so it is usable only while that list lives. QMap keeps
    // its keys sorted, so conditions come out in the order of their key strings, not in the
    // study's order.
    QMap<QString, QList<const RunSummary *>> byCondition;
    for (const RunSummary &run : runs) {
        // The key writes the two enum values as numbers, so two runs share a row only when the map
        // name, selection and movement all match. Runs whose conditions were not read are left out
        // of this table.
        if (run.conditionsRead)
            byCondition[QStringLiteral("%1 %2 %3")
                            .arg(run.conditions.mapName)
                            .arg(int(run.conditions.selectionMethod))
                            .arg(int(run.conditions.movementMethod))]
                << &run;
    }
    return byCondition;
}

// One condition's row: its runs, the intact ones' median test and median
// completion, and the largest replay difference of any.
QString conditionRow(const QList<const RunSummary *> &runs)
{
    int conditionVerified = 0;
    // This starts at -1, so a condition whose runs all have negative differences shows a dash.
    qint64 conditionLargest = -1;
    QList<qint64> tests, completions;
    for (const RunSummary *run : runs) {
        // Every run counts towards the run total and the largest difference; only verified runs
        // feed the two medians.
        conditionVerified += run->verified;
        conditionLargest = qMax(conditionLargest, run->largestDifferenceMs);
        if (!run->verified)
            continue;
        if (run->testMs >= 0)
            tests << run->testMs;
        if (run->medianCompletionMs() >= 0)
            completions << qRound64(run->medianCompletionMs());
    }
    // runs is never empty here, because runsByCondition creates a key only by adding a run to it.
    // The first run's map, selection and movement are the same as every other run under that key.
    const RunSummary &first = *runs.first();
    // The coloured square is markup and conditionOf's text is escaped on its own, so the cell goes
    // to row as it is. Only this first cell is marked textual.
    return row({QStringLiteral("<span style=\"color:%1\">&#9632;</span> ")
                        .arg(ReportPictures::mapColour(first.conditions.mapName).name()) +
                    escaped(conditionOf(first)),
                QString::number(runs.size()), QString::number(conditionVerified), median(tests),
                median(completions),
                conditionLargest < 0 ? QStringLiteral("–") : QString::number(conditionLargest)},
               {true});
}

QString conditionsTable(const QList<RunSummary> &runs)
{
    QString html =
        QStringLiteral("<h2>By condition</h2>\n<table><tr><th class=\"text\">map, selection, "
                       "movement</th><th>runs</th><th>intact</th><th>median test (s)</th>"
                       "<th>median over runs of each run's median group completion (s)</th>"
                       "<th>largest replay difference (ms)</th></tr>\n");
    // Produces one row per key, in the map's sorted order.
    const QMap<QString, QList<const RunSummary *>> byCondition = runsByCondition(runs);
    for (const QList<const RunSummary *> &condition : byCondition)
        html += conditionRow(condition);
    return html + QStringLiteral("</table>\n");
}

// The figure of completion times, and where its SVG is.
QString plotSection(const QString &plotFile)
{
    QString svg = plotFile;
    // The SVG is taken to sit beside the PNG under the same name, so figure.png gives figure.svg.
    // Every ".png" in the name is replaced, not only the one at the end.
    svg.replace(QLatin1String(".png"), QLatin1String(".svg"));
    return QStringLiteral("<h2>Completion time by condition</h2>\n<p><img id=\"plot\" src=\"") +
           escaped(plotFile) +
           QStringLiteral("\" alt=\"Completion time by condition, one point per run, panels by "
                          "group size\" width=\"1200\" height=\"1000\"></p>\n<p>For a paper: "
                          "<a href=\"") +
           escaped(svg) + QStringLiteral("\">") + escaped(svg) +
           QStringLiteral("</a> (the same figure as SVG); its figures are in "
                          "conditions.csv.</p>\n");
}

// The model fitted: its formula, its estimates and their figure.
QString modelSection(const ModelEstimates &model, const QString &modelFigure)
{
    QString html =
        QStringLiteral("<h2>The study's model</h2>\n<p><code>") + escaped(model.formula) +
        QStringLiteral("</code>, fitted by analysis/completion_model.py (a mixed model "
                       "of the log of each achieved group's completion time, the run a "
                       "random intercept) on %1 groups of %2 intact runs. A ratio is the "
                       "completion time under the term's condition as a multiple of the "
                       "baseline's; an interval that holds 1 shows no clear difference. "
                       "Estimates in <a href=\"model-estimates.csv\">"
                       "model-estimates.csv</a>, the survey's answers by condition in "
                       "<a href=\"survey-by-condition.csv\">survey-by-condition.csv</a>."
                       "</p>\n")
            .arg(model.groups)
            .arg(model.runs);
    // A fit that did not converge is still shown, with its warnings placed above the estimates.
    if (!model.converged)
        html += QStringLiteral("<p class=\"warning\">The fit did not converge (") +
                escaped(model.warnings) +
                QStringLiteral("): read the estimates with care; with few runs the runs' "
                               "variance often lies at its bound of 0.</p>\n");
    html += QStringLiteral("<table><tr><th class=\"text\">term</th><th>ratio</th>"
                           "<th>95% interval</th><th>p</th></tr>\n");
    // Ratios and bounds are shown with two decimals. p is shown with two significant digits in 'g'
    // form, so a small p can appear as 1.2e-05.
    for (const ModelEstimates::Term &term : model.terms)
        html += row({escaped(term.label), QString::number(term.ratio, 'f', 2),
                     QStringLiteral("%1 – %2").arg(QString::number(term.low, 'f', 2),
                                                   QString::number(term.high, 'f', 2)),
                     QString::number(term.pValue, 'g', 2)},
                    {true});
    return html + QStringLiteral("</table>\n<p><img id=\"model\" src=\"") + escaped(modelFigure) +
           QStringLiteral("\" alt=\"The model's estimates with their intervals\"></p>\n");
}

QString modelNotFitted(const QString &modelProblem)
{
    // html() shows this only when no model is given and a reason is.
    return QStringLiteral("<h2>The study's model</h2>\n<p class=\"warning\">Not fitted: ") +
           escaped(modelProblem) + QStringLiteral("</p>\n");
}

QString runRow(const RunSummary &run)
{
    // The run's name links to its picture when it has one.
    const QString name = run.picture.isEmpty() ? escaped(run.name)
                                               : QStringLiteral("<a href=\"") +
                                                     escaped(run.picture) + QStringLiteral("\">") +
                                                     escaped(run.name) + QStringLiteral("</a>");
    // The eleven cells follow the header of runsTable. The textual list left-aligns the name,
    // condition, integrity, stage and flagged cells. Unlike the problems list, which names at most
    // three groups, every flagged group is listed. The row is tinted when the run is not verified
    // or has any flagged group.
    return row(
        {name, run.startTime.toString(QStringLiteral("hh:mm:ss.zzz")), escaped(conditionOf(run)),
         escaped(integrityText(run)), escaped(VerifiedRun::stageWord(run.stageReached)),
         seconds(run.testMs), count(run.testGroupsAchieved), count(run.testMoveCommands),
         milliseconds(run.medianDifferenceMs), milliseconds(run.largestDifferenceMs),
         run.flaggedGroups.isEmpty() ? QStringLiteral("none")
                                     : escaped(run.flaggedGroups.join(QStringLiteral("; ")))},
        {true, false, true, true, true, false, false, false, false, false, true},
        !run.verified || !run.flaggedGroups.isEmpty());
}

// How integrity and the replay are to be read, with the commands given
// after a step of the same millisecond.
QString runsExplained(const QList<RunSummary> &runs)
{
    // Sums commandsAtStep over every run into the one count the text gives.
    int atStep = 0;
    for (const RunSummary &run : runs)
        atStep += run.commandsAtStep;
    return QStringLiteral("<p>Integrity is what a log's seed and the arenas prove: "
                          "intact when every line follows, altered at the first line that "
                          "does not, ending early when every line follows but the log stops "
                          "before the run's end. Each run is also replayed with the arena "
                          "itself: its robots step every 50 ms from its start, its targets "
                          "check and its groups are replaced every 100 ms, and the "
                          "participant's commands are given at their logged times. A command "
                          "logged at the very millisecond of a step is given after the step, "
                          "as the program does; %1 commands were so "
                          "(<code>commands_at_step_time</code> in runs.csv). The replay is "
                          "evidence beside the integrity, not a verdict on it: the median and "
                          "largest difference between a group's achievement in the log and in "
                          "the replay are given per run, and a group is flagged only when it "
                          "is achieved in one and not the other, or more than %2 ms apart, "
                          "which is more than the program's own timers explain.</p>\n")
        .arg(atStep)
        .arg(RunReplay::ToleranceMs);
}

QString runsTable(const QList<RunSummary> &runs)
{
    // The header's eleven columns match the eleven cells that runRow gives.
    QString html =
        QStringLiteral("<h2>Runs</h2>\n<table><tr><th class=\"text\">run</th><th>started at</th>"
                       "<th class=\"text\">condition</th><th class=\"text\">integrity</th>"
                       "<th class=\"text\">stage reached</th><th>test (s)</th>"
                       "<th>groups achieved</th><th>move commands</th><th>replay median (ms)</th>"
                       "<th>replay largest (ms)</th><th class=\"text\">replay flagged</th></tr>\n");
    for (const RunSummary &run : runs)
        html += runRow(run);
    // The explanation follows the table it explains.
    return html + QStringLiteral("</table>\n") + runsExplained(runs);
}

// Every run's picture with its name and condition.
QString gallery(const QList<RunSummary> &runs)
{
    QString html =
        QStringLiteral("<h2>The test of every run</h2>\n<p>The test arena with its map; "
                       "each robot's replayed path in its colour, from a ring where it "
                       "started to its disc, with its number, where it stopped (the "
                       "legend names the colours); the target groups numbered in the order "
                       "they appeared, an achieved group's targets filled in grey, one never "
                       "achieved edged in red; a red banner where the log stops before the "
                       "test's end.</p>\n<div class=\"gallery\">\n");
    for (const RunSummary &run : runs) {
        // A run without a picture is left out of the gallery but still has its row in the runs
        // table.
        if (run.picture.isEmpty())
            continue;
        // Each image links to itself at full size and loads lazily, so a long gallery does not
        // fetch every picture up front.
        html += QStringLiteral("<figure><a href=\"") + escaped(run.picture) +
                QStringLiteral("\"><img src=\"") + escaped(run.picture) +
                QStringLiteral("\" loading=\"lazy\" alt=\"") + escaped(run.name) +
                QStringLiteral("\"></a><figcaption>") + escaped(run.name) + QStringLiteral(": ") +
                escaped(conditionOf(run)) + QStringLiteral("</figcaption></figure>\n");
    }
    return html + QStringLiteral("</div>\n");
}

} // namespace

// The sections come in a fixed order. The model part is modelSection when model is given,
// otherwise the reason when modelProblem is non-empty, and otherwise nothing.
QString html(const QList<RunSummary> &runs, const QString &plotFile, const QStringList &tableFiles,
             const ModelEstimates *model, const QString &modelFigure, const QString &modelProblem,
             const QStringList &inputProblems)
{
    QString page =
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                       "<title>Veltrano report</title><style>") +
        QLatin1String(style) + QStringLiteral("</style></head><body>\n");
    page += headline(runs);
    page += problemsList(runs, inputProblems);
    page += tableLinks(tableFiles);
    page += conditionsTable(runs);
    page += plotSection(plotFile);
    // With a model given, modelProblem is not shown even when it holds text.
    if (model)
        page += modelSection(*model, modelFigure);
    else if (!modelProblem.isEmpty())
        page += modelNotFitted(modelProblem);
    page += runsTable(runs);
    page += gallery(runs);
    return page + QStringLiteral("</body></html>\n");
}

} // namespace ReportPage
