#include "tutorialintrowidget.h"

#include "arena/arenascene.h"
#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
#include "ui_tutorialintrowidget.h"

// The pictures are arenas in which nothing can be selected or moved: both
// methods are off, whatever the run drew.
TutorialIntroWidget::TutorialIntroWidget(MyLogger *log, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialIntroWidget>())
{
    ui->setupUi(this);

    const QList<StudyArenas::Plan> &plans =
        StudyArenas::tutorialPage(StudyArenas::TutorialPage::Intro);
    const auto picture = [&](int index, QGraphicsView *view) {
        ArenaScene *arena = StudyArenas::build(plans.at(index), StudyConditions(), log,
                                               StudyArenas::Clock::Timer, this);
        arena->showIn(view);
        return arena;
    };
    oneAgentArena = picture(0, ui->oneAgentView);
    fourAgentArena = picture(1, ui->multiAgentView);
    taskArena = picture(2, ui->taskView);
}

TutorialIntroWidget::~TutorialIntroWidget()
{
    delete oneAgentArena;
    delete fourAgentArena;
    delete taskArena;
}
