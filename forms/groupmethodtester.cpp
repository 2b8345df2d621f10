#include "groupmethodtester.h"

#include "arena/arenascene.h"
#include "arena/targetlayout.h"
#include "base/escapekeyguard.h"
#include "base/mylogger.h"
#include "base/studylogevents.h"
#include "ui_groupmethodtester.h"

GroupMethodTester::GroupMethodTester(MyLogger *log, const QString &mapName,
                                     SelectionMethod selectionMethod, MovementMethod movementMethod,
                                     QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::GroupMethodTester>()), scene(nullptr), log(log)
{
    ui->setupUi(this);
    new EscapeKeyGuard(this);
    scene = new ArenaScene(log, 5000.0, mapName, selectionMethod, movementMethod, 10, this);
    // Connected before the first groups are made, so that the counter already
    // shows what they leave.
    connect(scene, &ArenaScene::targetsLeft, ui->eventsLeftNumber, qOverload<int>(&QLabel::setNum));
    connect(scene, &ArenaScene::finalTargetComplete, this, &GroupMethodTester::arenaComplete);
    scene->showIn(ui->arenaView);

    scene->addRobot(QStringLiteral("green"), -150, 400);
    scene->addRobot(QStringLiteral("blue"), 0, 400);
    scene->addRobot(QStringLiteral("yellow"), 150, 400);
    scene->addRobot(QStringLiteral("red"), 300, 400);
    for (int i = 0; i < 3; ++i)
        scene->createTargetGroup(TargetLayout::randomOrder());

    // However the test ends, nothing of it may move or write to the log
    // while the rest of the study runs.
    connect(this, &QDialog::finished, this, &GroupMethodTester::stopArena);
}

void GroupMethodTester::arenaComplete()
{
    log->logEvent(StudyLogEvents::arenaComplete());
    close();
    disconnect(scene, &ArenaScene::finalTargetComplete, this, &GroupMethodTester::arenaComplete);
}

void GroupMethodTester::stopArena()
{
    scene->setManualClock(true);
}

GroupMethodTester::~GroupMethodTester() = default;
