#ifndef GROUPMETHODTESTER_H
#define GROUPMETHODTESTER_H

#include "ui_groupmethodtester.h"

#include <QDialog>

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
    GroupMethodTester(MyLogger *log, const QString &mapName, int selectionMethod,
                      int movementMethod, QWidget *parent = nullptr);

    ArenaScene *arena() const { return scene; }

public slots:
    void arenaComplete();

private:
    void stopArena();

    Ui::GroupMethodTesterClass ui;
    ArenaScene *scene;
    MyLogger *log;
};

#endif
