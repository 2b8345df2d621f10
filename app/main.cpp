/*
 * Runs the study: the scale factor is set before QApplication reads it, and the font substitutes
 * once the application exists.
 */
#include "app/displayfit.h"
#include "app/studyrun.h"
#include "app/windowsfontsubstitutes.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    DisplayFit::fitBeforeApplication();
    QApplication application(argc, argv);
    WindowsFontSubstitutes::install();
    StudyRun run;
    return run.exec();
}
