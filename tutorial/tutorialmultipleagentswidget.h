#ifndef TUTORIALMULTIPLEAGENTSWIDGET_H
#define TUTORIALMULTIPLEAGENTSWIDGET_H

#include "arena/controlmethods.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TutorialMultipleAgentsWidget;
}
class ArenaScene;
class MyLogger;

// Fourth tutorial page: four agents to select and move as a group, with
// instructions worded for the run's selection and movement methods.
class TutorialMultipleAgentsWidget : public QWidget
{
    Q_OBJECT

public:
    TutorialMultipleAgentsWidget(MyLogger *log, SelectionMethod selectionMethod,
                                 MovementMethod movementMethod, QWidget *parent = nullptr);
    ~TutorialMultipleAgentsWidget() override;

    // The label's rich text for a pair of methods; empty when either method
    // is one the instructions do not describe.
    static QString instructions(SelectionMethod selectionMethod, MovementMethod movementMethod);

    SelectionMethod selectionMethod() const { return receivedSelectionMethod; }
    MovementMethod movementMethod() const { return receivedMovementMethod; }

private:
    std::unique_ptr<Ui::TutorialMultipleAgentsWidget> ui;
    ArenaScene *arena;
    SelectionMethod receivedSelectionMethod;
    MovementMethod receivedMovementMethod;
};

#endif
