#ifndef TUTORIALSIMPLETASKWIDGET_H
#define TUTORIALSIMPLETASKWIDGET_H

#include "arena/controlmethods.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TutorialSimpleTaskWidget;
}
class ArenaScene;
class MyLogger;

// Third tutorial page: one agent and three one-spot tasks under the run's
// methods. The tutorial's button stays disabled until all three are done.
class TutorialSimpleTaskWidget : public QWidget
{
    Q_OBJECT

public:
    TutorialSimpleTaskWidget(MyLogger *log, SelectionMethod selectionMethod,
                             MovementMethod movementMethod, QWidget *parent = nullptr);
    ~TutorialSimpleTaskWidget() override;

    SelectionMethod selectionMethod() const { return receivedSelectionMethod; }
    MovementMethod movementMethod() const { return receivedMovementMethod; }

signals:
    // Every task of the page is done; the tutorial lets the participant go on.
    void tasksCompleted();

public slots:
    void tutorialTaskComplete();

private:
    std::unique_ptr<Ui::TutorialSimpleTaskWidget> ui;
    ArenaScene *arena;
    SelectionMethod receivedSelectionMethod;
    MovementMethod receivedMovementMethod;
};

#endif
