#include "tutorialextrapracticewidget.h"

#include "arena/arenascene.h"
#include "tutorial/tutorialagents.h"
#include "ui_tutorialextrapracticewidget.h"

TutorialExtraPracticeWidget::TutorialExtraPracticeWidget(MyLogger *log,
                                                         SelectionMethod selectionMethod,
                                                         MovementMethod movementMethod,
                                                         QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialExtraPracticeWidget>()),
      receivedSelectionMethod(selectionMethod), receivedMovementMethod(movementMethod)
{
    ui->setupUi(this);

    // So many events that the arena never runs out of tasks to replace the
    // achieved ones: the participant practises for as long as they like.
    arena = new ArenaScene(log, 3500.0, QStringLiteral("simple.png"), selectionMethod,
                           movementMethod, 100000, this);
    TutorialAgents::addSquare(arena);
    for (int order = 1; order <= 4; ++order)
        arena->createTargetGroup(order);
    arena->showIn(ui->agentView);
}

TutorialExtraPracticeWidget::~TutorialExtraPracticeWidget()
{
    delete arena;
}
