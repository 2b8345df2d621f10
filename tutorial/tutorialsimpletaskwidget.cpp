#include "tutorialsimpletaskwidget.h"

#include "arena/arenascene.h"
#include "tutorial/tutorialdialog.h"

TutorialSimpleTaskWidget::TutorialSimpleTaskWidget(MyLogger *log, int selectionMethod,
                                                   int movementMethod, QWidget *parent)
    : QWidget(parent), dialog(nullptr), receivedSelectionMethod(selectionMethod),
      receivedMovementMethod(movementMethod)
{
    ui.setupUi(this);

    // Three tasks use up the arena's three events, so it makes none of its
    // own and reports completion once they are done.
    arena = new ArenaScene(log, 3500.0, QStringLiteral("simple.png"), selectionMethod,
                           movementMethod, 3, this);
    arena->addRobot(QStringLiteral("blue"), -1000, 0);
    arena->createTargetGroup(1);
    arena->createTargetGroup(1);
    arena->createTargetGroup(1);
    arena->showIn(ui.agentView);

    // Shown on its own, outside the tutorial, the page has no button to hold.
    dialog = qobject_cast<TutorialDialog *>(parent);
    if (dialog)
        dialog->disableNext();
    connect(arena, &ArenaScene::finalTargetComplete, this,
            &TutorialSimpleTaskWidget::tutorialTaskComplete);
}

TutorialSimpleTaskWidget::~TutorialSimpleTaskWidget()
{
    delete arena;
}

void TutorialSimpleTaskWidget::tutorialTaskComplete()
{
    if (dialog)
        dialog->enableNext();
}
