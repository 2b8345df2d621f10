#include "tutorialextrapracticewidget.h"

#include "arena/arenascene.h"
#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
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
    // achieved ones: the participant practises for as long as they like. The
    // page's map is fixed: of the run's conditions it takes only the methods.
    arena = StudyArenas::build(
        StudyArenas::tutorialPage(StudyArenas::TutorialPage::ExtraPractice).at(0),
        StudyConditions{QString(), selectionMethod, movementMethod}, log, StudyArenas::Clock::Timer,
        this);
    arena->showIn(ui->agentView);
}

TutorialExtraPracticeWidget::~TutorialExtraPracticeWidget()
{
    delete arena;
}
