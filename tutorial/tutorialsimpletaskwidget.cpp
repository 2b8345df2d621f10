#include "tutorialsimpletaskwidget.h"

#include "arena/arenascene.h"
#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
#include "ui_tutorialsimpletaskwidget.h"

TutorialSimpleTaskWidget::TutorialSimpleTaskWidget(MyLogger *log, SelectionMethod selectionMethod,
                                                   MovementMethod movementMethod, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialSimpleTaskWidget>()),
      receivedSelectionMethod(selectionMethod), receivedMovementMethod(movementMethod)
{
    ui->setupUi(this);

    // Three tasks use up the arena's three events, so it makes none of its
    // own and reports completion once they are done. The page's map is
    // fixed: of the run's conditions it takes only the methods.
    arena =
        StudyArenas::build(StudyArenas::tutorialPage(StudyArenas::TutorialPage::SimpleTask).at(0),
                           StudyConditions{QString(), selectionMethod, movementMethod}, log,
                           StudyArenas::Clock::Timer, this);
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
