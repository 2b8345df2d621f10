#include "tutorialachievingmultipletaskswidget.h"

#include "tutorial/tutorialdialog.h"

TutorialAchievingMultipleTasksWidget::TutorialAchievingMultipleTasksWidget(MyLogger *log,
                                                                           int selectionMethod,
                                                                           int movementMethod,
                                                                           QWidget *parent)
    : QWidget(parent), dialog(nullptr), receivedSelectionMethod(selectionMethod),
      receivedMovementMethod(movementMethod)
{
    ui.setupUi(this);
    Q_UNUSED(log);

    dialog = qobject_cast<TutorialDialog *>(parent);
    if (dialog)
        dialog->disableNext();
}

void TutorialAchievingMultipleTasksWidget::tutorialTaskComplete()
{
    if (dialog)
        dialog->enableNext();
}
