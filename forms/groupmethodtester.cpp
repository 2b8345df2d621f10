#include "groupmethodtester.h"

#include "arena/arenascene.h"
#include "arena/studyarenas.h"
#include "arena/studyconditions.h"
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
    const StudyArenas::Plan &plan = StudyArenas::test();
    scene = StudyArenas::create(plan, StudyConditions{mapName, selectionMethod, movementMethod},
                                log, StudyArenas::Clock::Timer, this);
    // Connected before the first groups are made, so that the counter already
    // shows what they leave.
    connect(scene, &ArenaScene::targetsLeft, ui->eventsLeftNumber, qOverload<int>(&QLabel::setNum));
    connect(scene, &ArenaScene::finalTargetComplete, this, &GroupMethodTester::arenaComplete);
    scene->showIn(ui->arenaView);
    StudyArenas::populate(scene, plan);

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
