// Guards the tutorial dialog: its six steps with their headings, button and
// pages, the methods it hands on, and how its run ends.
#include "arena/arenascene.h"
#include "base/mylogger.h"
#include "support/modalanswerer.h"
#include "tutorial/tutorialachievingmultipletaskswidget.h"
#include "tutorial/tutorialdialog.h"
#include "tutorial/tutorialextrapracticewidget.h"
#include "tutorial/tutorialmultipleagentswidget.h"
#include "tutorial/tutorialsimpletaskwidget.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

// Searches only the dialog's direct children, because page forms also own a QLabel named "label";
// a recursive search could return a page's text instead of the step heading.
QLabel *heading(TutorialDialog &dialog)
{
    return dialog.findChild<QLabel *>(QStringLiteral("label"), Qt::FindDirectChildrenOnly);
}

// Also limited to direct children, so only the dialog's own step button is returned and never a
// widget inside the current page.
QPushButton *nextButton(TutorialDialog &dialog)
{
    return dialog.findChild<QPushButton *>(QStringLiteral("pushButton"),
                                           Qt::FindDirectChildrenOnly);
}

// Parses the label's rich text and returns its plain text, so comparisons ignore markup; e.g. a
// heading stored as an HTML paragraph with an 18 pt span compares simply as "Introduction".
QString plainText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

// The participant's way on: a page that holds the button is completed first,
// as its arena would report, then the button is clicked.
void clickOn(TutorialDialog &dialog)
{
    // The current page can be any of the six classes; qobject_cast yields null for every other
    // class, so only the simple-task and multiple-task pages are completed, and the intro, moving,
    // group and practice pages are clicked through as they are.
    QWidget *page = dialog.currentPage();
    if (auto *simple = qobject_cast<TutorialSimpleTaskWidget *>(page))
        simple->tutorialTaskComplete();
    if (auto *complex = qobject_cast<TutorialAchievingMultipleTasksWidget *>(page))
        complex->tutorialTaskComplete();
    // On step 6 this click ends the run instead of advancing, as
    // lastClickClosesTheDialogAndLeavesNoPage relies on.
    QTest::mouseClick(nextButton(dialog), Qt::LeftButton);
}

} // namespace

// Each slot builds its own dialog on the stack, so no page or arena outlives the test function
// that made it.
class TestTutorialDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newDialogShowsTheIntroductionWithItsForm();
    void eachClickShowsTheNextStep_data();
    void eachClickShowsTheNextStep();
    void headingIsOneEighteenPointParagraph_data();
    void headingIsOneEighteenPointParagraph();
    void taskPagesHoldTheButtonUntilCompleted();
    void pagesFromStepThreeReceiveTheRunsMethods_data();
    void pagesFromStepThreeReceiveTheRunsMethods();
    void lastClickClosesTheDialogAndLeavesNoPage();
    void closingByTheTitleBarEndsTheRunAtAnyStep_data();
    void closingByTheTitleBarEndsTheRunAtAnyStep();

private:
    // Rebuilt before each test function and torn down after it; dialogs and pages only receive its
    // raw pointer through log.get(), while ownership stays here.
    std::unique_ptr<MyLogger> log;
};

void TestTutorialDialog::init()
{
    // QtTest calls init before every test function and every data row, so each run gets a new
    // logger.
    log = std::make_unique<MyLogger>(QString());
}

void TestTutorialDialog::cleanup()
{
    // removeFile must run before reset, while the logger object still exists; the other order
    // would call through a null pointer.
    log->removeFile();
    log.reset();
}

void TestTutorialDialog::newDialogShowsTheIntroductionWithItsForm()
{
    // The dialog is never shown here: the form's values and the first page must already be in
    // place at construction.
    TutorialDialog dialog(log.get(), SelectionMethod::Click, MovementMethod::Translation);
    QCOMPARE(dialog.objectName(), QStringLiteral("TutorialDialogClass"));
    // Worked layout: the heading spans x 10 to 661 and y 10 to 40; the page slot starts at y 60
    // and, being 570 tall, ends at 630, leaving 10 px above the button at y 640 to 665 inside the
    // 670 px window.
    QCOMPARE(dialog.size(), QSize(670, 670));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("TutorialDialog"));
    QCOMPARE(heading(dialog)->geometry(), QRect(10, 10, 651, 30));
    QCOMPARE(plainText(heading(dialog)->text()), QStringLiteral("Introduction"));
    QCOMPARE(nextButton(dialog)->geometry(), QRect(550, 640, 111, 25));
    QCOMPARE(nextButton(dialog)->text(), QStringLiteral("Next >"));
    QVERIFY(nextButton(dialog)->isEnabled());
    // Steps count from 1, so the introduction is step 1 and the practice page is step 6.
    QCOMPARE(dialog.step(), 1);
    QVERIFY(dialog.currentPage());
    QCOMPARE(dialog.currentPage()->metaObject()->className(), "TutorialIntroWidget");
    QCOMPARE(dialog.currentPage()->geometry(), QRect(10, 60, 650, 570));
}

// Each row counts clicks from the introduction, so a row with n clicks expects step n + 1; the two
// task pages expect a disabled button because clickOn completes only the page it leaves, never the
// one it arrives on.
void TestTutorialDialog::eachClickShowsTheNextStep_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("headingText");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::addColumn<QString>("pageClass");
    QTest::newRow("moving agents") << 1 << "Moving Agents"
                                   << "Next >" << true << "TutorialMovingWidget";
    QTest::newRow("completing tasks") << 2 << "Completing Tasks"
                                      << "Next >" << false << "TutorialSimpleTaskWidget";
    QTest::newRow("moving multiple agents") << 3 << "Moving Multiple Agents"
                                            << "Next >" << true << "TutorialMultipleAgentsWidget";
    QTest::newRow("completing complex tasks")
        << 4 << "Completing Complex Tasks"
        << "Next >" << false << "TutorialAchievingMultipleTasksWidget";
    // Only the last step, the practice page, renames the button.
    QTest::newRow("practice") << 5 << "Practice"
                              << "Start the Test >" << true << "TutorialExtraPracticeWidget";
}

void TestTutorialDialog::eachClickShowsTheNextStep()
{
    QFETCH(int, clicks);
    QFETCH(QString, headingText);
    QFETCH(QString, buttonText);
    QFETCH(bool, buttonEnabled);
    QFETCH(QString, pageClass);

    // The dialog is shown and exposed so the clicks reach a visible button and page->isVisible()
    // can hold.
    TutorialDialog dialog(log.get(), SelectionMethod::Box, MovementMethod::Formation);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // clickOn completes the task pages before clicking, so steps 3 and 5 do not stall the loop
    // with a disabled button.
    for (int i = 0; i < clicks; ++i)
        clickOn(dialog);

    // E.g. the "completing tasks" row makes 2 clicks and expects step 3 with heading "Completing
    // Tasks".
    QCOMPARE(dialog.step(), clicks + 1);
    QCOMPARE(plainText(heading(dialog)->text()), headingText);
    QCOMPARE(nextButton(dialog)->text(), buttonText);
    QCOMPARE(nextButton(dialog)->isEnabled(), buttonEnabled);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("TutorialDialog"));

    // One page alive at a time, in the page slot, beneath the heading and button.
    QWidget *page = dialog.currentPage();
    QVERIFY(page);
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), pageClass);
    QCOMPARE(page->parentWidget(), &dialog);
    QCOMPARE(page->geometry(), QRect(10, 60, 650, 570));
    QVERIFY(page->isVisible());
    // Pages are named after their class plus "Class", so any earlier page still parented to the
    // dialog would raise this count above one; a merely hidden page would fail it.
    int pages = 0;
    for (QObject *child : dialog.children())
        pages += child->objectName().startsWith(QLatin1String("Tutorial"));
    QCOMPARE(pages, 1);
    // QWidget siblings are stacked in children() order, bottom first, and a newly created child is
    // appended at the end; so a smaller index means the page is drawn under the heading and the
    // button.
    const QObjectList &order = dialog.children();
    QVERIFY(order.indexOf(page) < order.indexOf(heading(dialog)));
    QVERIFY(order.indexOf(page) < order.indexOf(nextButton(dialog)));
}

// The doubled blank checks that setStepTitle keeps whitespace, which HTML would otherwise collapse
// into a single space.
void TestTutorialDialog::headingIsOneEighteenPointParagraph_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("first heading") << "Introduction";
    QTest::newRow("later heading") << "Completing Complex Tasks";
    QTest::newRow("blanks kept") << "Two  blanks";
}

void TestTutorialDialog::headingIsOneEighteenPointParagraph()
{
    QFETCH(QString, title);
    TutorialDialog dialog(log.get(), SelectionMethod::Click, MovementMethod::Formation);
    // Captured before any setStepTitle call, so the form's own heading markup can be compared with
    // a regenerated one at the end.
    const QString formHeading = heading(dialog)->text();
    dialog.setStepTitle(title);

    QTextDocument document;
    document.setHtml(heading(dialog)->text());
    QCOMPARE(document.toPlainText(), title);
    QCOMPARE(document.blockCount(), 1);
    QTextBlock block = document.firstBlock();
    // The paragraph's own character format keeps the form's 8.25 pt normal-weight font, while the
    // title text itself sits in an 18 pt fragment.
    QCOMPARE(block.charFormat().fontFamilies().toStringList(), QStringList{"MS Shell Dlg 2"});
    QCOMPARE(block.charFormat().fontPointSize(), 8.25);
    QCOMPARE(block.charFormat().fontWeight(), 400);
    QVERIFY(!block.charFormat().fontItalic());
    QCOMPARE(block.blockFormat().topMargin(), 0.0);
    QCOMPARE(block.blockFormat().leftMargin(), 0.0);
    QCOMPARE(block.blockFormat().textIndent(), 0.0);
    // block.begin() gives the block's first fragment, i.e. the start of the title.
    QCOMPARE(block.begin().fragment().charFormat().fontPointSize(), 18.0);
    // No second block may follow, so the title must not end in an extra paragraph.
    QVERIFY(!block.next().isValid());

    // The form's first heading and every later one are the same document.
    dialog.setStepTitle(QStringLiteral("Introduction"));
    // Compared as raw HTML, not as plain text: setStepTitle("Introduction") must reproduce the
    // form's string exactly.
    QCOMPARE(heading(dialog)->text(), formHeading);
}

void TestTutorialDialog::taskPagesHoldTheButtonUntilCompleted()
{
    // Not shown; the steps are advanced by nextTutorialStep, which does not depend on the button,
    // and only the button's own state is tested by clicking.
    TutorialDialog dialog(log.get(), SelectionMethod::Click, MovementMethod::Formation);
    QPushButton *button = nextButton(dialog);
    dialog.nextTutorialStep();
    dialog.nextTutorialStep();
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // The disabled button ignores the click, so the dialog stays on step 3.
    QCOMPARE(dialog.step(), 3);

    auto *simple = qobject_cast<TutorialSimpleTaskWidget *>(dialog.currentPage());
    QVERIFY(simple);
    simple->tutorialTaskComplete();
    QVERIFY(button->isEnabled());
    // The arena keeps reporting completion on every tick; that changes nothing.
    simple->tutorialTaskComplete();
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Step 4, the group page, holds nothing, so the button is enabled at once.
    QCOMPARE(dialog.step(), 4);
    QVERIFY(button->isEnabled());

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialog.step(), 5);
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Again a click on the held button leaves the dialog on step 5.
    QCOMPARE(dialog.step(), 5);
    qobject_cast<TutorialAchievingMultipleTasksWidget *>(dialog.currentPage())
        ->tutorialTaskComplete();
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Completing the multiple-task page and clicking reaches the practice page at step 6.
    QCOMPARE(dialog.step(), 6);
    // The practice page never holds the button.
    QVERIFY(button->isEnabled());
}

// The enum values are passed as ints so that values outside the named ones, such as -1 and 7, can
// also be given.
void TestTutorialDialog::pagesFromStepThreeReceiveTheRunsMethods_data()
{
    QTest::addColumn<int>("selectionMethod");
    QTest::addColumn<int>("movementMethod");
    QTest::newRow("selection 2, movement 1") << 2 << 1;
    QTest::newRow("selection 1, movement 2") << 1 << 2;
    QTest::newRow("unknown values pass unchanged") << -1 << 7;
}

void TestTutorialDialog::pagesFromStepThreeReceiveTheRunsMethods()
{
    QFETCH(int, selectionMethod);
    QFETCH(int, movementMethod);
    // The explicit conversions turn any int, named or not, into the enum types.
    TutorialDialog dialog(log.get(), SelectionMethod(selectionMethod),
                          MovementMethod(movementMethod));
    // Steps 1 and 2 are skipped because the intro and moving pages are built from the logger alone
    // and take no methods.
    dialog.nextTutorialStep();
    dialog.nextTutorialStep();

    auto *simple = qobject_cast<TutorialSimpleTaskWidget *>(dialog.currentPage());
    QVERIFY(simple);
    // Compared as ints, so unnamed values such as -1 and 7 still compare exactly.
    QCOMPARE(int(simple->selectionMethod()), selectionMethod);
    QCOMPARE(int(simple->movementMethod()), movementMethod);
    dialog.nextTutorialStep();
    auto *multiple = qobject_cast<TutorialMultipleAgentsWidget *>(dialog.currentPage());
    QVERIFY(multiple);
    QCOMPARE(int(multiple->selectionMethod()), selectionMethod);
    QCOMPARE(int(multiple->movementMethod()), movementMethod);
    dialog.nextTutorialStep();
    auto *complex = qobject_cast<TutorialAchievingMultipleTasksWidget *>(dialog.currentPage());
    QVERIFY(complex);
    QCOMPARE(int(complex->selectionMethod()), selectionMethod);
    QCOMPARE(int(complex->movementMethod()), movementMethod);
    dialog.nextTutorialStep();
    auto *practice = qobject_cast<TutorialExtraPracticeWidget *>(dialog.currentPage());
    QVERIFY(practice);
    QCOMPARE(int(practice->selectionMethod()), selectionMethod);
    QCOMPARE(int(practice->movementMethod()), movementMethod);
}

void TestTutorialDialog::lastClickClosesTheDialogAndLeavesNoPage()
{
    TutorialDialog dialog(log.get(), SelectionMethod::Click, MovementMethod::Formation);
    // exec blocks in its own event loop, so the clicks have to come from the callback registered
    // with the answerer; the test then requires pending() to be 0.
    ModalAnswerer answerer;
    answerer.expect(QStringLiteral("TutorialDialog"), [](QWidget *window) {
        auto *tutorial = qobject_cast<TutorialDialog *>(window);
        // Five clicks walk from step 1 to step 6 and the sixth, on the practice page, ends the
        // run, so step stays at 6.
        for (int i = 0; i < 6; ++i)
            clickOn(*tutorial);
    });
    dialog.exec();
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.step(), 6);
    QVERIFY(dialog.currentPage() == nullptr);
    // findChildren searches recursively, so the practice page must be gone from the whole widget
    // tree, not only from the page slot.
    QVERIFY(dialog.findChildren<QWidget *>(QStringLiteral("TutorialExtraPracticeWidgetClass"))
                .isEmpty());
}

void TestTutorialDialog::closingByTheTitleBarEndsTheRunAtAnyStep_data()
{
    // addRow formats the row names, giving rows "step 1" to "step 6".
    QTest::addColumn<int>("step");
    for (int step = 1; step <= 6; ++step)
        QTest::addRow("step %d", step) << step;
}

// A closed tutorial is never shown again: its page goes at once, so that no
// arena of it runs on beside the test.
void TestTutorialDialog::closingByTheTitleBarEndsTheRunAtAnyStep()
{
    QFETCH(int, step);
    TutorialDialog dialog(log.get(), SelectionMethod::Box, MovementMethod::Translation);
    ModalAnswerer answerer;
    answerer.expect(QStringLiteral("TutorialDialog"), [step](QWidget *window) {
        auto *tutorial = qobject_cast<TutorialDialog *>(window);
        // step - 1 clicks reach the wanted step; e.g. step 4 needs three clicks, and step 1 closes
        // the introduction without any.
        for (int i = 1; i < step; ++i)
            clickOn(*tutorial);
        // close() ends exec just as closing from the title bar does.
        window->close();
    });
    dialog.exec();
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(!dialog.isVisible());
    // Closing neither advances nor resets the step counter.
    QCOMPARE(dialog.step(), step);
    QVERIFY(dialog.currentPage() == nullptr);
    for (QObject *child : dialog.children())
        QVERIFY2(!child->objectName().startsWith(QLatin1String("Tutorial")),
                 qPrintable(child->objectName()));
    // Recursive search, so no arena scene may remain anywhere under the dialog.
    QVERIFY(dialog.findChildren<ArenaScene *>().isEmpty());
}

// QTEST_MAIN generates main(); the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestTutorialDialog)
#include "tst_tutorialdialog.moc"
