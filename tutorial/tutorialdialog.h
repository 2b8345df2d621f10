#ifndef TUTORIALDIALOG_H
#define TUTORIALDIALOG_H

#include "ui_tutorialdialog.h"

#include <QDialog>

class ArenaScene;
class MyLogger;

// The tutorial between consent and the test: six pages shown one at a time
// under a heading, with one button to go on. Pages 3 to 6 get the run's
// selection and movement methods, so the participant practises exactly the
// methods of the coming test.
class TutorialDialog : public QDialog
{
    Q_OBJECT

public:
    TutorialDialog(MyLogger *log, int selectionMethod, int movementMethod,
                   QWidget *parent = nullptr);

    void setStepTitle(const QString &title);
    // The pages that must be completed hold the button with these.
    void disableNext();
    void enableNext();

    // The four agents of the group and practice pages, always in the same
    // square around the arena's centre.
    static void addAgentSquare(ArenaScene *arena);

    int step() const { return currentStep; }
    // The page on show; null once the tutorial is over.
    QWidget *currentPage() const { return page; }

public slots:
    void nextTutorialStep();

private:
    void showPage(QWidget *newPage);
    void dropPage();

    Ui::TutorialDialogClass ui;
    MyLogger *log;
    QWidget *page;
    int currentStep;
    int selectionMethod;
    int movementMethod;
};

#endif
