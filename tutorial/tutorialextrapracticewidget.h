#ifndef TUTORIALEXTRAPRACTICEWIDGET_H
#define TUTORIALEXTRAPRACTICEWIDGET_H

#include "arena/controlmethods.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TutorialExtraPracticeWidget;
}
class ArenaScene;
class MyLogger;

// Last tutorial page: free practice under the run's methods in an arena that
// keeps making tasks; the participant may start the test at any moment.
class TutorialExtraPracticeWidget : public QWidget
{
    Q_OBJECT

public:
    TutorialExtraPracticeWidget(MyLogger *log, SelectionMethod selectionMethod,
                                MovementMethod movementMethod, QWidget *parent = nullptr);
    ~TutorialExtraPracticeWidget() override;

    SelectionMethod selectionMethod() const { return receivedSelectionMethod; }
    MovementMethod movementMethod() const { return receivedMovementMethod; }

private:
    std::unique_ptr<Ui::TutorialExtraPracticeWidget> ui;
    ArenaScene *arena;
    SelectionMethod receivedSelectionMethod;
    MovementMethod receivedMovementMethod;
};

#endif
