#include "tutorialachievingmultipletaskswidget.h"

#include "arena/arenascene.h"
#include "tutorial/tutorialagents.h"
#include "ui_tutorialachievingmultipletaskswidget.h"

TutorialAchievingMultipleTasksWidget::TutorialAchievingMultipleTasksWidget(
    MyLogger *log, SelectionMethod selectionMethod, MovementMethod movementMethod, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialAchievingMultipleTasksWidget>()),
      receivedSelectionMethod(selectionMethod), receivedMovementMethod(movementMethod)
{
    ui->setupUi(this);

    // Pictures of one task each, without robots: they never complete.
    const auto sample = [&](int order, double x, double y, QGraphicsView *view) {
        auto *arena =
            new ArenaScene(log, 50.0, QString(), selectionMethod, movementMethod, 0, this);
        arena->addTargetGroupAt(order, x, y);
        arena->showIn(view);
        return arena;
    };
    oneTaskArena = sample(1, 0.0, 0.0, ui->oneTaskView);
    twoTaskArena = sample(2, 100.0, 0.0, ui->twoTaskView);
    threeTaskArena = sample(3, 100.0, 100.0, ui->threeTaskView);
    fourTaskArena = sample(4, 100.0, 100.0, ui->fourTaskView);

    // One task of each size uses up the four events, so the arena makes none
    // of its own and reports completion once they are done.
    practiceArena = new ArenaScene(log, 3250.0, QStringLiteral("simple.png"), selectionMethod,
                                   movementMethod, 4, this);
    TutorialAgents::addSquare(practiceArena);
    for (int order = 1; order <= 4; ++order)
        practiceArena->createTargetGroup(order);
    practiceArena->showIn(ui->agentView);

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
