// Guards the consent form: its exact texts and object names, and that only the
// consent button gives consent, recorded before the window closes.
#include "forms/consentform.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

// Each test builds its own ConsentForm, so no focus, visibility or consent flag carries over from
// one test to the next.
class TestConsentForm : public QObject
{
    Q_OBJECT

private slots:
    void windowIsTheApplicationModalVeltranoDialog();
    void widgetsCarryTheirNamesAndTexts_data();
    void widgetsCarryTheirNamesAndTexts();
    void consentTextHasNineParagraphsFirstBold();
    void buttonsDecideTheFlagBeforeClosing_data();
    void buttonsDecideTheFlagBeforeClosing();
    void keysDoNotConsent_data();
    void keysDoNotConsent();
    void tabThenSpaceFromTheOpenedFormGivesConsent();
};

// Checks the form before it is shown. Consent must start false. The inner container named "widget"
// holds the vertical layout whose item indices the next test relies on.
void TestConsentForm::windowIsTheApplicationModalVeltranoDialog()
{
    ConsentForm form;
    QCOMPARE(form.objectName(), QStringLiteral("ConsentFormClass"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Veltrano"));
    QCOMPARE(form.windowModality(), Qt::ApplicationModal);
    QCOMPARE(form.size(), QSize(582, 478));
    QCOMPARE(form.consentGiven(), false);
    auto *box = form.findChild<QWidget *>(QStringLiteral("widget"));
    QVERIFY(box);
    QCOMPARE(box->geometry(), QRect(10, 10, 561, 461));
    QVERIFY(box->layout());
    QCOMPARE(box->layout()->objectName(), QStringLiteral("vboxLayout"));
    QCOMPARE(box->layout()->spacing(), 6);
    QCOMPARE(box->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
}

// Each row gives an object name, the exact text that widget must show, and its index in the
// container's layout. Index 1 is not covered by these rows.
void TestConsentForm::widgetsCarryTheirNamesAndTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("layoutIndex");
    QTest::newRow("title") << "TitleLabel"
                           << "Welcome!" << 0;
    QTest::newRow("consent") << "YesIncludeButton"
                             << "Yes, I am 18 or over and wish to be included in this study." << 2;
    QTest::newRow("refusal") << "NoQuitButton"
                             << "No, I am not 18 or older or do not wish to be included this study."
                             << 3;
}

void TestConsentForm::widgetsCarryTheirNamesAndTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, layoutIndex);
    ConsentForm form;
    QWidget *widget = form.findChild<QWidget *>(name);
    QVERIFY(widget);
    // Labels must also be bold. The other rows name push buttons and compare only their text.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        QCOMPARE(label->text(), text);
        QVERIFY(label->font().bold());
    } else {
        QCOMPARE(qobject_cast<QPushButton *>(widget)->text(), text);
    }
    // The widget must sit at exactly that index, so reordering the form's widgets fails the row
    // even when names and texts still match.
    QLayout *layout = form.findChild<QWidget *>(QStringLiteral("widget"))->layout();
    QCOMPARE(layout->itemAt(layoutIndex)->widget(), widget);
}

void TestConsentForm::consentTextHasNineParagraphsFirstBold()
{
    const QStringList paragraphs = {
        "Thank you for downloading this program.",
        "This program is part of a research study investigating the ways that people interact "
        "with mobile agents.  We are specifically studying methods for selecting multiple agents "
        "and moving groups of mobile agents.",
        "If you consent to participate in this study, there will be a short tutorial on how to "
        "control the mobile agents.  Moving the agents is similar to a computer game.  The "
        "tutorial also includes a short practice session.",
        "When the tutorial is done, a number of tasks will be presented which must be completed "
        "by moving the agents on the screen.  After the tasks are completed, there is a short "
        "survey about your experience with the agents.",
        "The tutorial, tasks, and survey usually require less than 10 minutes in total.",
        "In order to study the interaction with the agents, activity within this program will be "
        "logged.  No activity which occurs outside of this program (for example, in a browser "
        "window) will be monitored.  This information is anonymous.  At the end of the survey, "
        "the program will ask to send the data to a web server in order to be included in the "
        "study.",
        "Inclusion in this study is voluntary.  At any time, you can remove yourself from the "
        "study by closing the program before submitting the logged data to the web server.",
        "This study is restricted to people that at least 18 years old. ",
        "If you press the \"Yes, I am 18 or over and wish to be part of this study\" button, "
        "logging will begin and the tutorial will start.",
    };
    ConsentForm form;
    auto *browser = form.findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
    QVERIFY(browser);
    const QTextDocument *doc = browser->document();
    // Each paragraph must be followed by an empty block, for 18 blocks in all. For example, block
    // 0 is the thanks line, block 1 is empty and block 2 starts the research paragraph.
    QStringList expectedBlocks;
    for (const QString &p : paragraphs)
        expectedBlocks << p << QString();
    QStringList blocks;
    // Non-breaking spaces are turned into plain ones before comparing, so the double spaces after
    // full stops match whether the browser stores them as plain or non-breaking.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        blocks << b.text().replace(QChar::Nbsp, ' ');
    QCOMPARE(blocks, expectedBlocks);

    QTextBlock first = doc->begin();
    // Block 0 must start at DemiBold or heavier. Block 2 is reached past the empty block 1 and
    // must start lighter, so the bold does not run on into the body.
    QVERIFY(first.begin().fragment().charFormat().fontWeight() >= QFont::DemiBold);
    QVERIFY(first.next().next().begin().fragment().charFormat().fontWeight() < QFont::DemiBold);
    QCOMPARE(first.blockFormat().topMargin(), 0.0);
    QCOMPARE(first.blockFormat().bottomMargin(), 0.0);
}

void TestConsentForm::buttonsDecideTheFlagBeforeClosing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("consent");
    QTest::newRow("consent button") << "YesIncludeButton" << true;
    QTest::newRow("refusal button") << "NoQuitButton" << false;
    // An empty button name stands for closing the window itself rather than clicking a button.
    QTest::newRow("title-bar close") << QString() << false;
}

void TestConsentForm::buttonsDecideTheFlagBeforeClosing()
{
    QFETCH(QString, button);
    QFETCH(bool, consent);
    ConsentForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The flag starts opposite to the expected value, so the comparison fails if finished is never
    // emitted.
    bool flagWhenClosed = !consent;
    // Reading consentGiven inside the finished handler proves the flag was already set when the
    // dialog closed, not only afterwards.
    connect(&form, &QDialog::finished, this, [&] { flagWhenClosed = form.consentGiven(); });
    if (button.isEmpty())
        form.close();
    else
        QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(flagWhenClosed, consent);
    QCOMPARE(form.consentGiven(), consent);
}

void TestConsentForm::keysDoNotConsent_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    // Three focus targets times three keys give nine rows.
    for (const char *focus : {"YesIncludeButton", "NoQuitButton", "textBrowser"}) {
        QTest::addRow("Return on %s", focus) << focus << int(Qt::Key_Return) << false;
        QTest::addRow("Enter on %s", focus) << focus << int(Qt::Key_Enter) << false;
        QTest::addRow("Escape on %s", focus) << focus << int(Qt::Key_Escape) << true;
    }
}

// Return and Enter leave the form open without consent, wherever the focus
// is; Escape refuses, as closing the window does.
void TestConsentForm::keysDoNotConsent()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, closes);
    ConsentForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *focused = form.findChild<QWidget *>(focus);
    focused->setFocus();
    // Focus may arrive only once the window is active, so QTRY_VERIFY polls until it holds instead
    // of checking once.
    QTRY_VERIFY(focused->hasFocus());
    QTest::keyClick(focused, Qt::Key(key));
    QCOMPARE(form.isVisible(), !closes);
    QCOMPARE(form.consentGiven(), false);
    // A key that closes the form must leave it Rejected, the same result as refusing.
    if (closes)
        QCOMPARE(form.result(), int(QDialog::Rejected));
}

// The installer's test gives consent under Wine as a keyboard user would, by
// Tab and Space from the form as it opens, which does not depend on fonts or
// layout: this guards that the keys reach the consent button, and only it.
void TestConsentForm::tabThenSpaceFromTheOpenedFormGivesConsent()
{
    ConsentForm form;
    form.show();
    // The first Tab moves on from whatever focus the form takes when it activates, so the window
    // must be active before any key is sent.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Each key goes to whichever widget holds focus at that moment, as a real keyboard would send
    // it. A failed QVERIFY here returns only from the lambda.
    auto typeIntoFocus = [](Qt::Key key) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClick(focused, key);
    };
    typeIntoFocus(Qt::Key_Tab);
    // A single Tab from the freshly opened form must reach the consent button, and consent must
    // still be false until Space is pressed.
    QCOMPARE(QApplication::focusWidget(), form.findChild<QPushButton *>("YesIncludeButton"));
    QVERIFY(!form.consentGiven());
    typeIntoFocus(Qt::Key_Space);
    QVERIFY(!form.isVisible());
    QVERIFY(form.consentGiven());
}

// QTEST_MAIN supplies main, creating the QApplication that the window, focus and key tests above
// need.
QTEST_MAIN(TestConsentForm)
#include "tst_consentform.moc"
