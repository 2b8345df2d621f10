#include "tutorialextrapracticewidget.h"

TutorialExtraPracticeWidget::TutorialExtraPracticeWidget(MyLogger *log, int selectionMethod,
                                                         int movementMethod, QWidget *parent)
    : QWidget(parent), receivedSelectionMethod(selectionMethod),
      receivedMovementMethod(movementMethod)
{
    ui.setupUi(this);
    Q_UNUSED(log);
}
