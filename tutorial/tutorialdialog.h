#ifndef TUTORIALDIALOG_H
#define TUTORIALDIALOG_H

#include "arena/controlmethods.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TutorialDialog;
}
class MyLogger;

// The tutorial between consent and the test: six pages shown one at a time
// under a heading, with one button to go on. Pages 3 to 6 get the run's
// selection and movement methods, so the participant practises exactly the
// methods of the coming test.
class TutorialDialog : public QDialog
{
    Q_OBJECT

public:
    TutorialDialog(MyLogger *log, SelectionMethod selectionMethod, MovementMethod movementMethod,
                   QWidget *parent = nullptr);
    ~TutorialDialog() override;

    void setStepTitle(const QString &title);
    // The pages whose tasks must be done first hold the button with these.
    void disableNext();
    void enableNext();

    int step() const { return currentStep; }
    // The page on show; null once the tutorial is over.
    QWidget *currentPage() const { return page; }

public slots:
    void nextTutorialStep();

private:
    void showPage(QWidget *newPage);
    // Shows a page whose tasks must be done before the participant goes on.
    template <typename TaskPage> void showTaskPage(TaskPage *newPage);
    void dropPage();

    std::unique_ptr<Ui::TutorialDialog> ui;
    MyLogger *log;
    QWidget *page;
    int currentStep;
    SelectionMethod selectionMethod;
    MovementMethod movementMethod;
};

#endif
