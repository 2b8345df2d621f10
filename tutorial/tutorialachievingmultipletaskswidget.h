#ifndef TUTORIALACHIEVINGMULTIPLETASKSWIDGET_H
#define TUTORIALACHIEVINGMULTIPLETASKSWIDGET_H

#include "ui_tutorialachievingmultipletaskswidget.h"

#include <QWidget>

class ArenaScene;
class MyLogger;
class TutorialDialog;

// Fifth tutorial page: pictures of tasks with one to four spots, and a
// practice arena with one task of each size under the run's methods. The
// tutorial's button stays disabled until all four are done.
class TutorialAchievingMultipleTasksWidget : public QWidget
{
    Q_OBJECT

public:
    TutorialAchievingMultipleTasksWidget(MyLogger *log, int selectionMethod, int movementMethod,
                                         QWidget *parent = nullptr);
    ~TutorialAchievingMultipleTasksWidget() override;

    int selectionMethod() const { return receivedSelectionMethod; }
    int movementMethod() const { return receivedMovementMethod; }

public slots:
    void tutorialTaskComplete();

private:
    Ui::TutorialAchievingMultipleTasksWidgetClass ui;
    ArenaScene *oneTaskArena;
    ArenaScene *twoTaskArena;
    ArenaScene *threeTaskArena;
    ArenaScene *fourTaskArena;
    ArenaScene *practiceArena;
    TutorialDialog *dialog;
    int receivedSelectionMethod;
    int receivedMovementMethod;
};

#endif
