#include "tutorialextrapracticewidget.h"

#include "arena/arenascene.h"
#include "tutorial/tutorialdialog.h"

TutorialExtraPracticeWidget::TutorialExtraPracticeWidget(MyLogger *log, int selectionMethod,
                                                         int movementMethod, QWidget *parent)
    : QWidget(parent), receivedSelectionMethod(selectionMethod),
      receivedMovementMethod(movementMethod)
{
    ui.setupUi(this);

    // So many events that the arena never runs out of tasks to replace the
    // achieved ones: the participant practises for as long as they like.
    arena = new ArenaScene(log, 3500.0, QStringLiteral("simple.png"), selectionMethod,
                           movementMethod, 100000, this);
    TutorialDialog::addAgentSquare(arena);
    for (int order = 1; order <= 4; ++order)
        arena->createTargetGroup(order);
    arena->showIn(ui.agentView);
}

TutorialExtraPracticeWidget::~TutorialExtraPracticeWidget()
{
    delete arena;
}
