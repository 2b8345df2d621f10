#ifndef SURVEYFORM_H
#define SURVEYFORM_H

#include <QDialog>

#include <memory>

namespace Ui {
class SurveyForm;
}
class MyLogger;

// The five questions after the test, one page each, answered on a seven-point
// scale. The answers exist only as the log lines written by each press.
class SurveyForm : public QDialog
{
    Q_OBJECT

public:
    explicit SurveyForm(MyLogger *log, QWidget *parent = nullptr);
    ~SurveyForm() override;

public slots:
    void nextQuestion();

private:
    std::unique_ptr<Ui::SurveyForm> ui;
    int questionNumber;
    MyLogger *log;
};

#endif
