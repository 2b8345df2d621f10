#ifndef TUTORIALSIMPLETASKWIDGET_H
#define TUTORIALSIMPLETASKWIDGET_H

#include "ui_tutorialsimpletaskwidget.h"

#include <QWidget>

class ArenaScene;
class MyLogger;
class TutorialDialog;

// Third tutorial page: one agent and three one-spot tasks under the run's
// methods. The tutorial's button stays disabled until all three are done.
class TutorialSimpleTaskWidget : public QWidget
{
    Q_OBJECT

public:
    TutorialSimpleTaskWidget(MyLogger *log, int selectionMethod, int movementMethod,
                             QWidget *parent = nullptr);
    ~TutorialSimpleTaskWidget() override;

    int selectionMethod() const { return receivedSelectionMethod; }
    int movementMethod() const { return receivedMovementMethod; }

public slots:
    void tutorialTaskComplete();

private:
    Ui::TutorialSimpleTaskWidgetClass ui;
    ArenaScene *arena;
    TutorialDialog *dialog;
    int receivedSelectionMethod;
    int receivedMovementMethod;
};

#endif
