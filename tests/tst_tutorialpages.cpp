// Guards the six tutorial pages as the participant reads them: their forms,
// the wording and layout of their texts, and the group page's instructions
// for each pair of methods.
#include "base/mylogger.h"
#include "tutorial/tutorialachievingmultipletaskswidget.h"
#include "tutorial/tutorialextrapracticewidget.h"
#include "tutorial/tutorialintrowidget.h"
#include "tutorial/tutorialmovingwidget.h"
#include "tutorial/tutorialmultipleagentswidget.h"
#include "tutorial/tutorialsimpletaskwidget.h"

#include <QGraphicsView>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>
#include <memory>

namespace {

using PageFactory = std::function<QWidget *(MyLogger *)>;

// Returns a callable that captures the class name and the two method ints by value and builds a
// new, unparented page for the given logger; the intro and moving pages take the logger alone, the
// other four also take both methods, and an unknown name yields nullptr. Callers wrap the result
// in a unique_ptr at once, so each page is deleted at the end of its test.
PageFactory factoryFor(const QString &pageClass, int selectionMethod = 1, int movementMethod = 1)
{
    return [=](MyLogger *log) -> QWidget * {
        if (pageClass == QLatin1String("TutorialIntroWidget"))
            return new TutorialIntroWidget(log);
        if (pageClass == QLatin1String("TutorialMovingWidget"))
            return new TutorialMovingWidget(log);
        if (pageClass == QLatin1String("TutorialSimpleTaskWidget"))
            return new TutorialSimpleTaskWidget(log, SelectionMethod(selectionMethod),
                                                MovementMethod(movementMethod));
        if (pageClass == QLatin1String("TutorialMultipleAgentsWidget"))
            return new TutorialMultipleAgentsWidget(log, SelectionMethod(selectionMethod),
                                                    MovementMethod(movementMethod));
        if (pageClass == QLatin1String("TutorialAchievingMultipleTasksWidget"))
            return new TutorialAchievingMultipleTasksWidget(log, SelectionMethod(selectionMethod),
                                                            MovementMethod(movementMethod));
        if (pageClass == QLatin1String("TutorialExtraPracticeWidget"))
            return new TutorialExtraPracticeWidget(log, SelectionMethod(selectionMethod),
                                                   MovementMethod(movementMethod));
        return nullptr;
    };
}

// Parses a label's rich text and returns its plain text, so comparisons ignore markup.
QString plainText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

// Expected sentences of the group page's instructions; each of the five variables is one
// instruction paragraph.
const QString selectByClicking = QStringLiteral(
    "You can select multiple agents at once by clicking on one agent and then clicking on "
    "another agent.");
const QString selectByBox =
    QStringLiteral("You can select multiple agents at once by dragging a box around the agents.");
const QString moveIntoFormation = QStringLiteral(
    "When you have mutiple agents selected, they will move as a group into a formation.");
// The "\n" is what toPlainText gives for a line break inside one paragraph, not a paragraph break.
const QString moveKeepingShape =
    QStringLiteral("When you have mutiple agents selected, they will move as a group\n"
                   "without changing their relative positions.");
const QString moveUnnamed =
    QStringLiteral("When you have mutiple agents selected, they will move as a group.");
const QString deselect = QStringLiteral("Deselect all the agents by clicking on an empty space.");

// Joins three sentences with blank paragraphs between them, giving five blocks: selection, blank,
// movement, blank, deselection; so block 2 is always the movement sentence.
QString instructionText(const QString &selecting, const QString &moving)
{
    return selecting + "\n\n" + moving + "\n\n" + deselect;
}

} // namespace

// Each slot builds its pages itself, through factoryFor or on the stack, and deletes them before
// it returns.
class TestTutorialPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageFormsPlaceTheirWidgets_data();
    void pageFormsPlaceTheirWidgets();
    void labelsReadAsWritten_data();
    void labelsReadAsWritten();
    void labelParagraphsFollowTheCommonLayout_data();
    void labelParagraphsFollowTheCommonLayout();
    void practiceTextIsPlainLines();
    void groupInstructionsNameTheRunsMethods_data();
    void groupInstructionsNameTheRunsMethods();

private:
    // Rebuilt before each test function and torn down after it; pages only receive its raw pointer
    // through log.get().
    std::unique_ptr<MyLogger> log;
};

void TestTutorialPages::init()
{
    log = std::make_unique<MyLogger>(QString());
}

void TestTutorialPages::cleanup()
{
    log->removeFile();
    log.reset();
}

// The three lists run in parallel and are compared whole, so any extra, missing or reordered
// widget fails the row.
void TestTutorialPages::pageFormsPlaceTheirWidgets_data()
{
    QTest::addColumn<QString>("pageClass");
    QTest::addColumn<QSize>("size");
    // Object name, class and geometry of each widget, in stacking order.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QList<QRect>>("geometries");

    // The intro page stacks its six widgets with the three labels and the three views interleaved.
    QTest::newRow("intro") << "TutorialIntroWidget" << QSize(650, 570)
                           << QStringList{"label",   "oneAgentView", "taskView",
                                          "label_2", "label_3",      "multiAgentView"}
                           << QStringList{"QLabel", "QGraphicsView", "QGraphicsView",
                                          "QLabel", "QLabel",        "QGraphicsView"}
                           << QList<QRect>{{90, 10, 175, 51},  {10, 10, 62, 62},
                                           {10, 150, 62, 62},  {90, 150, 318, 64},
                                           {140, 80, 175, 51}, {10, 80, 121, 62}};
    QTest::newRow("moving") << "TutorialMovingWidget" << QSize(650, 570)
                            << QStringList{"label", "oneAgentView"}
                            << QStringList{"QLabel", "QGraphicsView"}
                            << QList<QRect>{{20, 20, 414, 128}, {120, 150, 411, 411}};
    QTest::newRow("simple task") << "TutorialSimpleTaskWidget" << QSize(650, 570)
                                 << QStringList{"label", "agentView"}
                                 << QStringList{"QLabel", "QGraphicsView"}
                                 << QList<QRect>{{20, 20, 414, 101}, {120, 150, 411, 411}};
    QTest::newRow("multiple agents")
        << "TutorialMultipleAgentsWidget" << QSize(650, 570) << QStringList{"label", "agentView"}
        << QStringList{"QLabel", "QGraphicsView"}
        << QList<QRect>{{30, 30, 564, 112}, {120, 150, 411, 411}};
    // The multiple-task page and the practice page are 649 px wide, one less than the other four.
    QTest::newRow("complex tasks")
        << "TutorialAchievingMultipleTasksWidget" << QSize(649, 570)
        << QStringList{"label",         "oneTaskView",  "twoTaskView",
                       "threeTaskView", "fourTaskView", "agentView"}
        << QStringList{"QLabel",        "QGraphicsView", "QGraphicsView",
                       "QGraphicsView", "QGraphicsView", "QGraphicsView"}
        << QList<QRect>{{40, 80, 564, 101}, {160, 20, 62, 62}, {240, 20, 62, 62},
                        {320, 20, 62, 62},  {400, 20, 62, 62}, {130, 180, 381, 381}};
    // Here the view comes before the label, so the label is stacked above the view.
    QTest::newRow("extra practice")
        << "TutorialExtraPracticeWidget" << QSize(649, 570) << QStringList{"agentView", "label"}
        << QStringList{"QGraphicsView", "QLabel"}
        << QList<QRect>{{120, 140, 411, 411}, {30, 28, 520, 112}};
}

void TestTutorialPages::pageFormsPlaceTheirWidgets()
{
    QFETCH(QString, pageClass);
    QFETCH(QSize, size);
    QFETCH(QStringList, names);
    QFETCH(QStringList, classes);
    QFETCH(QList<QRect>, geometries);

    // Built with the default methods 1 and 1; the layout is checked only for that pair.
    std::unique_ptr<QWidget> page(factoryFor(pageClass)(log.get()));
    // Each page's object name is its class name plus "Class", and its window title is the plain
    // class name.
    QCOMPARE(page->objectName(), pageClass + "Class");
    QCOMPARE(page->windowTitle(), pageClass);
    QCOMPARE(page->size(), size);

    QStringList actualNames, actualClasses;
    QList<QRect> actualGeometries;
    // children() lists only direct children, so widgets nested inside these are not counted;
    // non-widget children are skipped so the lists hold widgets alone.
    for (QObject *child : page->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        actualNames << widget->objectName();
        actualClasses << QString::fromLatin1(widget->metaObject()->className());
        actualGeometries << widget->geometry();
    }
    QCOMPARE(actualNames, names);
    QCOMPARE(actualClasses, classes);
    QCOMPARE(actualGeometries, geometries);
}

// Compared after conversion to plain text, so trailing spaces and line breaks must match exactly;
// the group page and the practice page are checked by their own tests.
void TestTutorialPages::labelsReadAsWritten_data()
{
    QTest::addColumn<QString>("pageClass");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("text");

    QTest::newRow("intro: agent") << "TutorialIntroWidget"
                                  << "label"
                                  << "This is an Agent. \n";
    QTest::newRow("intro: task")
        << "TutorialIntroWidget"
        << "label_2"
        << "This is a task.\nTasks can be completed by moving an agent over them.\n";
    QTest::newRow("intro: colours") << "TutorialIntroWidget"
                                    << "label_3"
                                    << "Agents can be different colors.\n";
    QTest::newRow("moving") << "TutorialMovingWidget"
                            << "label"
                            << "Agents can be selected by clicking on them.\n\n"
                               "To move an agent, select it and then right click where you want "
                               "it to go. \n\n"
                               "Agents will stop when they hit an obstacle or another agent.\n\n"
                               "Try it here!";
    QTest::newRow("simple task")
        << "TutorialSimpleTaskWidget"
        << "label"
        << "Moving an agent over a task will complete it, and it will dissapear.\n\n"
           "Complete the three tasks below to proceed.";
    QTest::newRow("complex tasks")
        << "TutorialAchievingMultipleTasksWidget"
        << "label"
        << "Some tasks have more than one spot to be covered - they will be connected like "
           "this.\n\n"
           "When an agent is covering all of the spots, the task will be completed.\n\n"
           "Complete the tasks below to proceed.";
}

void TestTutorialPages::labelsReadAsWritten()
{
    QFETCH(QString, pageClass);
    QFETCH(QString, labelName);
    QFETCH(QString, text);
    std::unique_ptr<QWidget> page(factoryFor(pageClass)(log.get()));
    auto *label = page->findChild<QLabel *>(labelName);
    QVERIFY(label);
    // Requires the label to hold rich text, so the plain-text comparison below really goes through
    // the HTML parser.
    QVERIFY(Qt::mightBeRichText(label->text()));
    QCOMPARE(plainText(label->text()), text);
}

void TestTutorialPages::labelParagraphsFollowTheCommonLayout_data()
{
    QTest::addColumn<QString>("pageClass");
    QTest::addColumn<QString>("labelName");
    // For most pages the value does not matter and is set to 1; the group page is checked with 0,
    // which keeps the form's text, and with 2, which selects the box and keeping-shape sentences.
    QTest::addColumn<int>("methods"); // the selection and the movement method
    QTest::newRow("intro: agent") << "TutorialIntroWidget"
                                  << "label" << 1;
    QTest::newRow("intro: task") << "TutorialIntroWidget"
                                 << "label_2" << 1;
    QTest::newRow("intro: colours") << "TutorialIntroWidget"
                                    << "label_3" << 1;
    QTest::newRow("moving") << "TutorialMovingWidget"
                            << "label" << 1;
    QTest::newRow("simple task") << "TutorialSimpleTaskWidget"
                                 << "label" << 1;
    QTest::newRow("multiple agents, form's own text") << "TutorialMultipleAgentsWidget"
                                                      << "label" << 0;
    QTest::newRow("multiple agents, chosen instructions") << "TutorialMultipleAgentsWidget"
                                                          << "label" << 2;
    QTest::newRow("complex tasks") << "TutorialAchievingMultipleTasksWidget"
                                   << "label" << 1;
}

// Every sentence is its own paragraph without margins; the first is set in an
// 8 pt paragraph holding a 10 pt span, all later ones (blank lines included)
// in 10 pt, so blank lines are as tall as the text around them.
void TestTutorialPages::labelParagraphsFollowTheCommonLayout()
{
    QFETCH(QString, pageClass);
    QFETCH(QString, labelName);
    QFETCH(int, methods);
    // The same int is used for both methods, e.g. 2 gives box selection with movement keeping
    // shape.
    std::unique_ptr<QWidget> page(factoryFor(pageClass, methods, methods)(log.get()));
    auto *label = page->findChild<QLabel *>(labelName);
    QVERIFY(label);

    QTextDocument document;
    document.setHtml(label->text());
    // At least two paragraphs are required, so both the first-paragraph rule and the
    // later-paragraph rule are exercised.
    QVERIFY(document.blockCount() >= 2);
    int index = 0;
    // The index tells the first paragraph from all later ones, and the where text names the
    // failing paragraph in every message.
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next(), ++index) {
        const QString where = QStringLiteral("paragraph %1").arg(index);
        const QTextBlockFormat format = block.blockFormat();
        QVERIFY2(format.topMargin() == 0 && format.bottomMargin() == 0 &&
                     format.leftMargin() == 0 && format.rightMargin() == 0,
                 qPrintable(where));
        QVERIFY2(format.indent() == 0 && format.textIndent() == 0, qPrintable(where));
        const QTextCharFormat paragraph = block.charFormat();
        QCOMPARE(paragraph.fontFamilies().toStringList(), QStringList{"MS Shell Dlg 2"});
        QCOMPARE(paragraph.fontWeight(), 400);
        QCOMPARE(paragraph.fontPointSize(), index == 0 ? 8.0 : 10.0);
        // Blank-line paragraphs have no fragments, so this loop skips them and only the paragraph
        // format above applies to them.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QVERIFY2(it.fragment().charFormat().fontPointSize() == 10.0, qPrintable(where));
    }
}

void TestTutorialPages::practiceTextIsPlainLines()
{
    // The practice page is built directly, because this test needs its class and not only a
    // QWidget.
    TutorialExtraPracticeWidget page(log.get(), SelectionMethod::Click, MovementMethod::Formation);
    auto *label = page.findChild<QLabel *>(QStringLiteral("label"));
    // Unlike every other page text, this label is plain text, so it is compared raw, trailing
    // spaces included.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(label->text(),
             QStringLiteral("Please, feel free to pracitice moving the agents and completing "
                            "tasks below until you are comfortable with it. \n"
                            "\n"
                            "More tasks will be created for you as you complete tasks.\n"
                            "\n"
                            "The test will start after the practice - the test will have \n"
                            "you complete 10 tasks in a map that may have some obstacles.\n"));
}

// Selection 1 is clicking and 2 is box; movement 1 is formation and 2 is keeping shape. If either
// value is outside these, the form's text stays: e.g. 3 with 2 still gives the clicking sentence
// and the unnamed movement sentence, although movement 2 alone would be known.
void TestTutorialPages::groupInstructionsNameTheRunsMethods_data()
{
    QTest::addColumn<int>("selectionMethod");
    QTest::addColumn<int>("movementMethod");
    QTest::addColumn<QString>("text");

    QTest::newRow("clicking, formation")
        << 1 << 1 << instructionText(selectByClicking, moveIntoFormation);
    QTest::newRow("clicking, keeping shape")
        << 1 << 2 << instructionText(selectByClicking, moveKeepingShape);
    QTest::newRow("box, formation") << 2 << 1 << instructionText(selectByBox, moveIntoFormation);
    QTest::newRow("box, keeping shape") << 2 << 2 << instructionText(selectByBox, moveKeepingShape);
    QTest::newRow("unknown selection keeps the form's text")
        << 3 << 2 << instructionText(selectByClicking, moveUnnamed);
    QTest::newRow("unknown movement keeps the form's text")
        << 2 << 0 << instructionText(selectByClicking, moveUnnamed);
    QTest::newRow("picture methods keep the form's text")
        << -1 << -1 << instructionText(selectByClicking, moveUnnamed);
}

void TestTutorialPages::groupInstructionsNameTheRunsMethods()
{
    QFETCH(int, selectionMethod);
    QFETCH(int, movementMethod);
    QFETCH(QString, text);
    // Built on the stack; the methods arrive only through the constructor.
    TutorialMultipleAgentsWidget page(log.get(), SelectionMethod(selectionMethod),
                                      MovementMethod(movementMethod));
    auto *label = page.findChild<QLabel *>(QStringLiteral("label"));
    QTextDocument document;
    document.setHtml(label->text());
    // toPlainText turns paragraph breaks into "\n", so the blank paragraphs appear as "\n\n"
    // between the sentences.
    QCOMPARE(document.toPlainText(), text);
    // Five paragraphs: the second sentence's break under movement 2 is a line
    // break within its paragraph, not a paragraph of its own.
    QCOMPARE(document.blockCount(), 5);
    // Block 2 is the movement paragraph; its text keeps a line break as QChar::LineSeparator. E.g.
    // the "box, keeping shape" row expects true and "box, formation" expects false.
    QCOMPARE(document.findBlockByNumber(2).text().contains(QChar::LineSeparator),
             text.contains(moveKeepingShape));
}

// QTEST_MAIN generates main(); the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestTutorialPages)
#include "tst_tutorialpages.moc"
