/*
 * Builds the fourth tutorial page: a rich-text label worded for the run's selection and movement
 * methods, above an arena driven by those same methods. instructions picks one sentence per method
 * and, when both are found, passes five paragraphs to labelDocument, which wraps them in a Qt
 * rich-text document. The constructor swaps in that text only when it is non-empty, so otherwise
 * the label keeps the text setupUi gave it.
 */
#include "tutorialmultipleagentswidget.h"

#include "arena/arenascene.h"
#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
#include "ui_tutorialmultipleagentswidget.h"

namespace {

// Shared head of every document labelDocument builds; it leaves body open, and the return closes
// it.
const char documentHead[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
    "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "</style></head><body style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; "
    "font-weight:400; font-style:normal;\">\n";
// Inline paragraph style, inserted through %1 into each paragraph's style attribute.
const char paragraphMargins[] = "margin-top:0px; margin-bottom:0px; margin-left:0px; "
                                "margin-right:0px; -qt-block-indent:0; text-indent:0px;";

// Laid out like the other pages' labels: the first paragraph 8 pt holding a
// 10 pt span, the later ones 10 pt, an empty string a blank line.
QString labelDocument(const QStringList &paragraphs)
{
    QString html = QString::fromLatin1(documentHead);
    const QString margins = QString::fromLatin1(paragraphMargins);
    // Example: {"A", "", "B"} gives an 8 pt paragraph with a 10 pt span holding A, an empty
    // paragraph with a line break, then a 10 pt paragraph holding B.
    for (int i = 0; i < paragraphs.size(); ++i) {
        // A newline goes only between paragraphs, never before the first.
        if (i > 0)
            html += QLatin1Char('\n');
        // The first paragraph always takes the span form, even when empty; the empty-line form
        // applies only from the second on.
        if (i == 0)
            html += QStringLiteral("<p style=\" %1 font-size:8pt;\"><span style=\" "
                                   "font-size:10pt;\">%2</span></p>")
                        .arg(margins, paragraphs[i]);
        else if (paragraphs[i].isEmpty())
            html += QStringLiteral("<p style=\"-qt-paragraph-type:empty; %1 "
                                   "font-size:10pt;\"><br /></p>")
                        .arg(margins);
        else
            html += QStringLiteral("<p style=\" %1 font-size:10pt;\">%2</p>")
                        .arg(margins, paragraphs[i]);
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace

QString TutorialMultipleAgentsWidget::instructions(SelectionMethod selectionMethod,
                                                   MovementMethod movementMethod)
{
    QString selecting;
    switch (selectionMethod) {
    case SelectionMethod::Click:
        selecting = QStringLiteral("You can select multiple agents at once by clicking on one "
                                   "agent and then clicking on another agent.");
        break;
    case SelectionMethod::Box:
        selecting = QStringLiteral(
            "You can select multiple agents at once by dragging a box around the agents.");
        break;
    case SelectionMethod::Off:
        break;
    }
    QString moving;
    switch (movementMethod) {
    case MovementMethod::Formation:
        moving = QStringLiteral("When you have mutiple agents selected, they will move as a "
                                "group into a formation.");
        break;
    // Paragraph text goes into the HTML unescaped, so this break tag is rendered as a line break.
    case MovementMethod::Translation:
        moving = QStringLiteral("When you have mutiple agents selected, they will move as a "
                                "group<br />without changing their relative positions.");
        break;
    case MovementMethod::Off:
        break;
    }
    // The Off cases leave their string empty, so either method being Off yields an empty result.
    if (selecting.isEmpty() || moving.isEmpty())
        return QString();
    return labelDocument(
        {selecting, QString(), moving, QString(),
         QStringLiteral("Deselect all the agents by clicking on an empty space.")});
}

TutorialMultipleAgentsWidget::TutorialMultipleAgentsWidget(MyLogger *log,
                                                           SelectionMethod selectionMethod,
                                                           MovementMethod movementMethod,
                                                           QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialMultipleAgentsWidget>()),
      receivedSelectionMethod(selectionMethod), receivedMovementMethod(movementMethod)
{
    ui->setupUi(this);

    // An empty result keeps the label's existing text.
    const QString text = instructions(selectionMethod, movementMethod);
    if (!text.isEmpty())
        ui->label->setText(text);

    // The page's map is fixed: of the run's conditions it takes only the
    // methods.
    arena = StudyArenas::build(
        StudyArenas::tutorialPage(StudyArenas::TutorialPage::MultipleAgents).at(0),
        StudyConditions{QString(), selectionMethod, movementMethod}, log, StudyArenas::Clock::Timer,
        this);
    arena->showIn(ui->agentView);
}

TutorialMultipleAgentsWidget::~TutorialMultipleAgentsWidget()
{
    delete arena;
}
