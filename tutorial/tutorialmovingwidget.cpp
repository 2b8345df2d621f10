#include "tutorialmovingwidget.h"

#include "arena/arenascene.h"
#include "ui_tutorialmovingwidget.h"

TutorialMovingWidget::TutorialMovingWidget(MyLogger *log, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TutorialMovingWidget>())
{
    ui->setupUi(this);

    // Moving one agent is the same under either method, so the page fixes
    // the first ones.
    arena = new ArenaScene(log, 3000.0, QStringLiteral("simple.png"), SelectionMethod::Click,
                           MovementMethod::Formation, 0, this);
    arena->addRobot(QStringLiteral("blue"), 0, 0);
    arena->showIn(ui->oneAgentView);
}

TutorialMovingWidget::~TutorialMovingWidget()
{
    delete arena;
}
