#ifndef TUTORIALACHIEVINGMULTIPLETASKSWIDGET_H
#define TUTORIALACHIEVINGMULTIPLETASKSWIDGET_H

#include "arena/controlmethods.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TutorialAchievingMultipleTasksWidget;
}
class ArenaScene;
class MyLogger;

// Fifth tutorial page: pictures of tasks with one to four spots, and a
// practice arena with one task of each size under the run's methods. The
// tutorial's button stays disabled until all four are done.
class TutorialAchievingMultipleTasksWidget : public QWidget
{
    Q_OBJECT

public:
    TutorialAchievingMultipleTasksWidget(MyLogger *log, SelectionMethod selectionMethod,
                                         MovementMethod movementMethod, QWidget *parent = nullptr);
    ~TutorialAchievingMultipleTasksWidget() override;

    SelectionMethod selectionMethod() const { return receivedSelectionMethod; }
    MovementMethod movementMethod() const { return receivedMovementMethod; }

signals:
    // Every task of the page is done; the tutorial lets the participant go on.
    void tasksCompleted();

public slots:
    void tutorialTaskComplete();

private:
    std::unique_ptr<Ui::TutorialAchievingMultipleTasksWidget> ui;
    ArenaScene *oneTaskArena;
    ArenaScene *twoTaskArena;
    ArenaScene *threeTaskArena;
    ArenaScene *fourTaskArena;
    ArenaScene *practiceArena;
    SelectionMethod receivedSelectionMethod;
    MovementMethod receivedMovementMethod;
};

#endif
