#include "tutorialsimpletaskwidget.h"

#include "arena/arenascene.h"
#include "ui_tutorialsimpletaskwidget.h"

TutorialSimpleTaskWidget::TutorialSimpleTaskWidget(MyLogger *log, SelectionMethod selectionMethod,
                                                   MovementMethod movementMethod, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialSimpleTaskWidget>()),
      receivedSelectionMethod(selectionMethod), receivedMovementMethod(movementMethod)
{
    ui->setupUi(this);

    // Three tasks use up the arena's three events, so it makes none of its
    // own and reports completion once they are done.
    arena = new ArenaScene(log, 3500.0, QStringLiteral("simple.png"), selectionMethod,
                           movementMethod, 3, this);
    arena->addRobot(QStringLiteral("blue"), -1000, 0);
    arena->createTargetGroup(1);
    arena->createTargetGroup(1);
    arena->createTargetGroup(1);
    arena->showIn(ui->agentView);

    connect(arena, &ArenaScene::finalTargetComplete, this,
            &TutorialSimpleTaskWidget::tutorialTaskComplete);
}

TutorialSimpleTaskWidget::~TutorialSimpleTaskWidget()
{
    delete arena;
}

void TutorialSimpleTaskWidget::tutorialTaskComplete()
{
    emit tasksCompleted();
}
