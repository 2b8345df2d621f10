#include "tutorialmovingwidget.h"

#include "arena/arenascene.h"
#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
#include "ui_tutorialmovingwidget.h"

TutorialMovingWidget::TutorialMovingWidget(MyLogger *log, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialMovingWidget>())
{
    ui->setupUi(this);

    // Moving one agent is the same under either method, so the page's plan
    // fixes the first ones and needs none of the run's.
    arena = StudyArenas::build(StudyArenas::tutorialPage(StudyArenas::TutorialPage::Moving).at(0),
                               StudyConditions(), log, StudyArenas::Clock::Timer, this);
    arena->showIn(ui->oneAgentView);
}

TutorialMovingWidget::~TutorialMovingWidget()
{
    delete arena;
}
