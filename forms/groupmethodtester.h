#ifndef GROUPMETHODTESTER_H
#define GROUPMETHODTESTER_H

#include "arena/controlmethods.h"

#include <QDialog>

#include <memory>

namespace Ui {
class GroupMethodTester;
}
class ArenaScene;
class MyLogger;

// The timed test: one full-size arena with the run's map and methods, four
// robots and ten target groups, three on the map at a time. The window shows
// how many groups are still to come and closes itself once the last one is
// achieved.
class GroupMethodTester : public QDialog
{
    Q_OBJECT

public:
    GroupMethodTester(MyLogger *log, const QString &mapName, SelectionMethod selectionMethod,
                      MovementMethod movementMethod, QWidget *parent = nullptr);
    ~GroupMethodTester() override;

    ArenaScene *arena() const { return scene; }

public slots:
    void arenaComplete();

private:
    void stopArena();

    std::unique_ptr<Ui::GroupMethodTester> ui;
    ArenaScene *scene;
    MyLogger *log;
};

#endif
