#include "tutorialachievingmultipletaskswidget.h"

#include "arena/arenascene.h"
#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
#include "ui_tutorialachievingmultipletaskswidget.h"

TutorialAchievingMultipleTasksWidget::TutorialAchievingMultipleTasksWidget(
    MyLogger *log, SelectionMethod selectionMethod, MovementMethod movementMethod, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialAchievingMultipleTasksWidget>()),
      receivedSelectionMethod(selectionMethod), receivedMovementMethod(movementMethod)
{
    ui->setupUi(this);

    // The page's maps are fixed: of the run's conditions it takes only the
    // methods.
    const QList<StudyArenas::Plan> &plans =
        StudyArenas::tutorialPage(StudyArenas::TutorialPage::MultipleTasks);
    const StudyConditions conditions{QString(), selectionMethod, movementMethod};
    const auto arenaIn = [&](int index, QGraphicsView *view) {
        ArenaScene *arena =
            StudyArenas::build(plans.at(index), conditions, log, StudyArenas::Clock::Timer, this);
        arena->showIn(view);
        return arena;
    };
    // Pictures of one task each, without robots: they never complete.
    oneTaskArena = arenaIn(0, ui->oneTaskView);
    twoTaskArena = arenaIn(1, ui->twoTaskView);
    threeTaskArena = arenaIn(2, ui->threeTaskView);
    fourTaskArena = arenaIn(3, ui->fourTaskView);
    // One task of each size uses up the four events, so the arena makes none
    // of its own and reports completion once they are done.
    practiceArena = arenaIn(4, ui->agentView);

    connect(practiceArena, &ArenaScene::finalTargetComplete, this,
            &TutorialAchievingMultipleTasksWidget::tutorialTaskComplete);
}

TutorialAchievingMultipleTasksWidget::~TutorialAchievingMultipleTasksWidget()
{
    delete practiceArena;
    delete oneTaskArena;
    delete twoTaskArena;
    delete threeTaskArena;
    delete fourTaskArena;
}

void TutorialAchievingMultipleTasksWidget::tutorialTaskComplete()
{
    emit tasksCompleted();
}
