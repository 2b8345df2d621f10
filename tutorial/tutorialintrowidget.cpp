#include "tutorialintrowidget.h"

TutorialIntroWidget::TutorialIntroWidget(MyLogger *log, QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    Q_UNUSED(log);
}
