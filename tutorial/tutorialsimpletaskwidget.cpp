#include "tutorialsimpletaskwidget.h"

#include "tutorial/tutorialdialog.h"

TutorialSimpleTaskWidget::TutorialSimpleTaskWidget(MyLogger *log, int selectionMethod,
                                                   int movementMethod, QWidget *parent)
    : QWidget(parent), dialog(nullptr), receivedSelectionMethod(selectionMethod),
      receivedMovementMethod(movementMethod)
{
    ui.setupUi(this);
    Q_UNUSED(log);

    // Shown on its own (outside the tutorial) the page has no button to hold.
    dialog = qobject_cast<TutorialDialog *>(parent);
    if (dialog)
        dialog->disableNext();
}

void TutorialSimpleTaskWidget::tutorialTaskComplete()
{
    if (dialog)
        dialog->enableNext();
}
