#ifndef TUTORIALMULTIPLEAGENTSWIDGET_H
#define TUTORIALMULTIPLEAGENTSWIDGET_H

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
    TutorialMultipleAgentsWidget(MyLogger *log, int selectionMethod, int movementMethod,
                                 QWidget *parent = nullptr);
    ~TutorialMultipleAgentsWidget() override;

    // The label's rich text for a pair of methods; empty when either method
    // is one the instructions do not describe.
    static QString instructions(int selectionMethod, int movementMethod);

    int selectionMethod() const { return receivedSelectionMethod; }
    int movementMethod() const { return receivedMovementMethod; }

private:
    std::unique_ptr<Ui::TutorialMultipleAgentsWidget> ui;
    ArenaScene *arena;
    int receivedSelectionMethod;
    int receivedMovementMethod;
};

#endif
