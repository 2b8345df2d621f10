#include "tutorialintrowidget.h"

#include "arena/arenascene.h"
#include "ui_tutorialintrowidget.h"

// The pictures are arenas in which nothing can be selected or moved: both
// methods are off.
TutorialIntroWidget::TutorialIntroWidget(MyLogger *log, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialIntroWidget>())
{
    ui->setupUi(this);

    oneAgentArena =
        new ArenaScene(log, 500.0, QString(), SelectionMethod::Off, MovementMethod::Off, 0, this);
    oneAgentArena->addRobot(QStringLiteral("red"), 0, 0);
    oneAgentArena->showIn(ui->oneAgentView);

    fourAgentArena =
        new ArenaScene(log, 500.0, QString(), SelectionMethod::Off, MovementMethod::Off, 0, this);
    fourAgentArena->addRobot(QStringLiteral("red"), -225, 0);
    fourAgentArena->addRobot(QStringLiteral("green"), -75, 0);
    fourAgentArena->addRobot(QStringLiteral("yellow"), 75, 0);
    fourAgentArena->addRobot(QStringLiteral("blue"), 225, 0);
    fourAgentArena->showIn(ui->multiAgentView);

    taskArena =
        new ArenaScene(log, 500.0, QString(), SelectionMethod::Off, MovementMethod::Off, 0, this);
    taskArena->addTargetGroupAt(1, 0.0, 0.0);
    taskArena->showIn(ui->taskView);
}

TutorialIntroWidget::~TutorialIntroWidget()
{
    delete oneAgentArena;
    delete fourAgentArena;
    delete taskArena;
}
