#include "tutorialmovingwidget.h"

TutorialMovingWidget::TutorialMovingWidget(MyLogger *log, QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    Q_UNUSED(log);
}
