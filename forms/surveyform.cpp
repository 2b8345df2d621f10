/*
 * Runs the survey as one page reused for every question. Each press of the button logs the page
 * just left and the chosen scale point, then loads the next question's text and end labels from
 * SurveyQuestions. Page 0 is an opening page with its choices hidden, so its press logs answer 0.
 * The press on the last question closes the form.
 */
#include "surveyform.h"

#include "base/escapekeyguard.h"
#include "base/mylogger.h"
#include "base/studylogevents.h"
#include "base/surveyquestions.h"
#include "ui_surveyform.h"

#include <array>

namespace {

constexpr int questionCount = SurveyQuestions::count;

} // namespace

SurveyForm::SurveyForm(MyLogger *log, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::SurveyForm>())
{
    ui->setupUi(this);
    new EscapeKeyGuard(this);
    connect(ui->pushButton, &QPushButton::clicked, this, &SurveyForm::nextQuestion);
    questionNumber = 0;
    this->log = log;
    for (QRadioButton *choice : {ui->Choice1, ui->Choice2, ui->Choice3, ui->Choice4, ui->Choice5,
                                 ui->Choice6, ui->Choice7})
        choice->hide();
}

void SurveyForm::nextQuestion()
{
    // A press that reaches the form after its last page was answered must not
    // add a seventh answer line.
    if (questionNumber > questionCount)
        return;

    const std::array<QRadioButton *, 7> choices = {
        ui->Choice1, ui->Choice2, ui->Choice3, ui->Choice4, ui->Choice5, ui->Choice6, ui->Choice7};
    // Zero stands for no choice checked; otherwise the answer is the 1-based point, so Choice3
    // checked gives 3.
    int answer = 0;
    for (int i = 0; i < int(choices.size()); ++i) {
        if (choices[i]->isChecked()) {
            answer = i + 1;
            break;
        }
    }
    log->logEvent(StudyLogEvents::surveyAnswer(questionNumber, answer));

    ++questionNumber;
    // Pressing on the last question takes questionNumber past questionCount, so the form closes
    // here and the guard above ignores any later press.
    if (questionNumber > questionCount) {
        close();
        return;
    }

    ui->label->setText(QStringLiteral("Question %1 of 5:").arg(questionNumber));
    // Releasing is not unchecking: the previous answer stays checked, and is
    // logged again if the participant presses on without choosing anew.
    for (QRadioButton *choice : choices)
        choice->setDown(false);

    // The choices are shown only on leaving the opening page, and stay visible after that.
    if (questionNumber == 1) {
        for (QRadioButton *choice : choices)
            choice->show();
        ui->pushButton->setText(QStringLiteral("Next Question >"));
    }
    // questionNumber is 1-based here, so page 1 reads entry 0.
    const SurveyQuestions::Question &question = SurveyQuestions::all()[questionNumber - 1];
    ui->QuestionEdit->setHtml(QString::fromLatin1(question.text));
    ui->Choice1->setText(QString::fromLatin1(question.lowest));
    if (question.middle)
        ui->Choice4->setText(QString::fromLatin1(question.middle));
    ui->Choice7->setText(QString::fromLatin1(question.highest));
    if (questionNumber == questionCount)
        ui->pushButton->setText(QStringLiteral("Upload Data >"));
}

SurveyForm::~SurveyForm() = default;
