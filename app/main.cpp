#include "app/studyrun.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    StudyRun run;
    return run.exec();
}
