#include "tutorialmovingwidget.h"

#include "arena/arenascene.h"
#include "tutorial/tutorialdialog.h"

TutorialMovingWidget::TutorialMovingWidget(MyLogger *log, QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);

    // Moving one agent is the same under either method, so the page fixes
    // the first ones.
    arena = new ArenaScene(log, 3000.0, QStringLiteral("simple.png"), 1, 1, 0, this);
    arena->addRobot(QStringLiteral("blue"), 0, 0);
    TutorialDialog::showArena(ui.oneAgentView, arena);
}

TutorialMovingWidget::~TutorialMovingWidget()
{
    delete arena;
}
