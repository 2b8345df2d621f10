// Guards the survey: its pages and texts, and the one answer line each press
// writes, with answers that carry over and a close after the sixth press.
#include "base/mylogger.h"
#include "forms/surveyform.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// The event texts of a log, without the header and the time stamps.
QStringList eventsOf(MyLogger &log)
{
    QStringList events;
    // SkipEmptyParts drops the empty piece after the closing newline, so every element is a
    // written line.
    const QStringList lines = log.contents().split('\n', Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i)
        events << lines[i].section(QStringLiteral(" : "), 1);
    return events;
}

// Goes through the HTML parser so a label held as rich text compares by its words alone, with its
// markup dropped.
QString plainLabel(const QLabel *label)
{
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

} // namespace

// Each test function builds its own SurveyForm on the logger that init() has just replaced, so the
// expected log lines never include another test's presses.
class TestSurveyForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void widgetsHaveTheirNamesClassesAndPlaces_data();
    void widgetsHaveTheirNamesClassesAndPlaces();
    void introductionHidesTheScale();
    void eachPageShowsItsQuestionAndEndLabels_data();
    void eachPageShowsItsQuestionAndEndLabels();
    void eachPressLogsTheCheckedAnswer_data();
    void eachPressLogsTheCheckedAnswer();
    void sixthPressClosesAndNoSeventhLineIsWritten();
    void closingEarlyKeepsOnlyThePressesMade();

private:
    // Shows the form and presses its button the given number of times, with a
    // real click on the choice numbered before each press (0: none).
    void press(SurveyForm &form, const QList<int> &checks);

    // One directory serves every test; init() points each new logger at the same file name inside
    // it, and the tests expect a new logger's contents to start again from its header.
    QTemporaryDir dir;
    // Held by pointer so init() can replace it before every test function and every data row; the
    // form only receives the raw pointer.
    std::unique_ptr<MyLogger> log;
};

void TestSurveyForm::init()
{
    // Qt Test runs init() before each test function and again before each of its data rows.
    log = std::make_unique<MyLogger>(dir.filePath(QStringLiteral("survey.txt")));
}

void TestSurveyForm::press(SurveyForm &form, const QList<int> &checks)
{
    // The button is looked up once: the form keeps reusing the same push button from page to page.
    auto *button = form.findChild<QPushButton *>(QStringLiteral("pushButton"));
    // One entry per press, so the list's length is the number of presses; a 0 entry presses
    // without choosing.
    for (int choice : checks) {
        if (choice > 0) {
            auto *radio = form.findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(choice));
            // The introduction hides the scale, so a row that asks for a choice before the first
            // press fails here instead of checking a hidden button.
            QVERIFY(radio->isVisible());
            // QRadioButton only takes presses on its indicator and its text, and most choices have
            // empty text, so a click at the default centre of a 331-pixel-wide button could miss;
            // x = 5 lands on the indicator.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(5, radio->height() / 2));
            // Confirms the real click took before the press, so a wrong answer in the log can't
            // come from a missed click.
            QVERIFY(radio->isChecked());
        }
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

void TestSurveyForm::widgetsHaveTheirNamesClassesAndPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // Each row names one child widget, the class it must be, its geometry in the form and the text
    // it shows.
    QTest::newRow("question") << "QuestionEdit"
                              << "QTextEdit" << QRect(10, 30, 471, 71)
                              << "You've completed the main task of the experiment.  Now I'd "
                                 "like to ask you some questions about your experience.";
    QTest::newRow("heading") << "label"
                             << "QLabel" << QRect(10, 10, 141, 16) << "Almost Done!";
    // Indexed by choice number minus one: only choices 1, 4 and 7 carry text, the others are
    // expected empty.
    const QStringList ends = {"Very Easy",     "", "", "Neither easy or difficult", "", "",
                              "Very Difficult"};
    // Two pixels taller and twenty wider than first designed: at the
    // platform's font the choices' and the button's texts were cut.
    for (int i = 1; i <= 7; ++i)
        QTest::addRow("choice %d", i) << QString("Choice%1").arg(i) << "QRadioButton"
                                      << QRect(20, 120 + 30 * (i - 1), 331, 20) << ends[i - 1];
    QTest::newRow("button") << "pushButton"
                            << "QPushButton" << QRect(374, 350, 121, 25) << "First Question >";
}

void TestSurveyForm::widgetsHaveTheirNamesClassesAndPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    SurveyForm form(log.get());
    // The form's own name, title and size are checked on every row, not just once.
    QCOMPARE(form.objectName(), QStringLiteral("SurveyFormClass"));
    QCOMPARE(form.windowTitle(), QStringLiteral("SurveyForm"));
    QCOMPARE(form.size(), QSize(511, 383));

    // findChild searches the whole tree, so the next check that the parent is the form itself is
    // what makes the geometry a position in the form.
    QWidget *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->metaObject()->className(), className);
    QCOMPARE(widget->parentWidget(), &form);
    QCOMPARE(widget->geometry(), geometry);
    if (auto *edit = qobject_cast<QTextEdit *>(widget)) {
        // The space replacement lets a run of spaces, such as the two after "experiment.", compare
        // equal whether the document stores them as plain or non-breaking spaces.
        QCOMPARE(edit->toPlainText().replace(QChar::Nbsp, ' '), text);
        QVERIFY(!edit->isReadOnly());
        // begin().begin() is the first fragment of the first block, so only the opening run of the
        // question is held to 8 points.
        QCOMPARE(edit->document()->begin().begin().fragment().charFormat().fontPointSize(), 8.0);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(plainLabel(label), text);
        QVERIFY(label->font().bold());
    } else {
        // Radio buttons and the push button both reach here as QAbstractButton; for choices 2, 3,
        // 5 and 6 the expected text is empty.
        QCOMPARE(qobject_cast<QAbstractButton *>(widget)->text(), text);
    }
}

void TestSurveyForm::introductionHidesTheScale()
{
    SurveyForm form(log.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 1; i <= 7; ++i) {
        auto *radio = form.findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(i));
        // All seven choices must be hidden and unchecked on the introduction.
        QVERIFY(!radio->isVisible());
        QVERIFY(!radio->isChecked());
        // autoExclusive makes sibling radio buttons act as one group, so checking one choice
        // unchecks the one checked before.
        QVERIFY(radio->autoExclusive());
    }
    QVERIFY(form.findChild<QPushButton *>(QStringLiteral("pushButton"))->isVisible());
    // A single newline means the log still holds only its header: building and showing the form
    // writes no answer line.
    QVERIFY(log->contents().count('\n') == 1);
}

void TestSurveyForm::eachPageShowsItsQuestionAndEndLabels_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("text");
    // Only the texts of the three shown labels are listed; the test requires the other four
    // choices to be blank.
    QTest::addColumn<QStringList>("labels"); // Choice1, Choice4, Choice7
    QTest::addColumn<QString>("button");
    QTest::newRow("1") << 1 << "How difficult was it to make the agents move where you wanted?"
                       << QStringList{"Very easy", "Neither easy or difficult", "Very difficult"}
                       << "Next Question >";
    QTest::newRow("2") << 2 << "How difficult was it to select more than one agent?"
                       << QStringList{"Very easy", "Neither easy or difficult", "Very difficult"}
                       << "Next Question >";
    QTest::newRow("3") << 3 << "How useful was selecting multiple agents instead of one agent?"
                       << QStringList{"Very useful", "", "Not useful at all"} << "Next Question >";
    QTest::newRow("4") << 4 << "How often did you select more than one agent at once?"
                       << QStringList{"All the time", "", "Not at all"} << "Next Question >";
    // The last page's button reads "Upload Data >" instead of "Next Question >".
    QTest::newRow("5") << 5
                       << "Did you think there were too many tasks on screen at once, or too few?"
                       << QStringList{"Too many", "About right", "Not enough"} << "Upload Data >";
}

void TestSurveyForm::eachPageShowsItsQuestionAndEndLabels()
{
    QFETCH(int, question);
    QFETCH(QString, text);
    QFETCH(QStringList, labels);
    QFETCH(QString, button);
    SurveyForm form(log.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // QList<int>(question, 0) is question zeros, so question presses without choosing: for
    // question 3, {0, 0, 0} leaves the introduction with the first press and reaches the third
    // page with the third.
    press(form, QList<int>(question, 0));

    QCOMPARE(plainLabel(form.findChild<QLabel *>(QStringLiteral("label"))),
             QStringLiteral("Question %1 of 5:").arg(question));
    QCOMPARE(form.findChild<QTextEdit *>(QStringLiteral("QuestionEdit"))->toPlainText(), text);
    QStringList shown;
    for (int i = 1; i <= 7; ++i) {
        auto *radio = form.findChild<QRadioButton *>(QStringLiteral("Choice%1").arg(i));
        QVERIFY(radio->isVisible());
        // No choice may be left held down from the press that turned the page.
        QVERIFY(!radio->isDown());
        if (i == 1 || i == 4 || i == 7)
            shown << radio->text();
        else
            QCOMPARE(radio->text(), QString());
    }
    QCOMPARE(shown, labels);
    QCOMPARE(form.findChild<QPushButton *>(QStringLiteral("pushButton"))->text(), button);
    // Even the fifth page keeps the form open; only the next press closes it.
    QVERIFY(form.isVisible());
}

void TestSurveyForm::eachPressLogsTheCheckedAnswer_data()
{
    // The choice clicked before each of the six presses (0: none), and the
    // answers logged. The first press is on the introduction, where nothing
    // can be chosen.
    QTest::addColumn<QList<int>>("checks");
    QTest::addColumn<QList<int>>("answers");
    // With nothing clicked, every press logs 0, including the first one on the introduction.
    QTest::newRow("nothing chosen") << QList<int>{0, 0, 0, 0, 0, 0} << QList<int>{0, 0, 0, 0, 0, 0};
    QTest::newRow("a new choice on every page")
        << QList<int>{0, 1, 7, 4, 2, 6} << QList<int>{0, 1, 7, 4, 2, 6};
    // Choice 3 is clicked before the third press and stays checked through the fourth and fifth,
    // so those log 3 too, until 5 is clicked before the sixth.
    QTest::newRow("an answer carries over until another is chosen")
        << QList<int>{0, 0, 3, 0, 0, 5} << QList<int>{0, 0, 3, 3, 3, 5};
    // The second press logs 2, the third keeps it, 5 replaces it before the fourth press and stays
    // for the fifth, and 1 replaces that before the sixth.
    QTest::newRow("choosing again on a later page replaces it")
        << QList<int>{0, 2, 2, 5, 0, 1} << QList<int>{0, 2, 2, 5, 5, 1};
}

void TestSurveyForm::eachPressLogsTheCheckedAnswer()
{
    QFETCH(QList<int>, checks);
    QFETCH(QList<int>, answers);
    SurveyForm form(log.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    press(form, checks);

    QStringList expected;
    // Press q writes the line for question q: question 0 is the introduction's press and question
    // 5 the last page's.
    for (int q = 0; q < answers.size(); ++q)
        expected << QStringLiteral("Survey: Question %1 answer: %2").arg(q).arg(answers[q]);
    QCOMPARE(eventsOf(*log), expected);
}

void TestSurveyForm::sixthPressClosesAndNoSeventhLineIsWritten()
{
    SurveyForm form(log.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Five presses reach the fifth page, which must still be shown.
    press(form, {0, 0, 0, 0, 0});
    QVERIFY(form.isVisible());
    // The sixth press, made with choice 4, writes question 5's line and hides the form.
    press(form, {4});
    QVERIFY(!form.isVisible());
    QCOMPARE(eventsOf(*log).size(), 6);
    QCOMPARE(eventsOf(*log).last(), QStringLiteral("Survey: Question 5 answer: 4"));

    // A call after the form has closed must not add a seventh line.
    form.nextQuestion();
    QCOMPARE(eventsOf(*log).size(), 6);
}

void TestSurveyForm::closingEarlyKeepsOnlyThePressesMade()
{
    SurveyForm form(log.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    int result = -1;
    // finished carries the dialog's result code, caught here to learn how the window ended.
    connect(&form, &QDialog::finished, this, [&](int r) { result = r; });
    // Three presses, the second with choice 6, which carries over to the third press.
    press(form, {0, 6, 0});
    form.close();
    QVERIFY(!form.isVisible());
    // QDialog turns a close of a visible dialog into a reject, so the result is Rejected.
    QCOMPARE(result, int(QDialog::Rejected));
    // Only the three presses made leave lines; no line is written for the questions not reached.
    QCOMPARE(eventsOf(*log),
             (QStringList{"Survey: Question 0 answer: 0", "Survey: Question 1 answer: 6",
                          "Survey: Question 2 answer: 6"}));
}

QTEST_MAIN(TestSurveyForm)
#include "tst_surveyform.moc"
