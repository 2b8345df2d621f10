#ifndef TUTORIALEXTRAPRACTICEWIDGET_H
#define TUTORIALEXTRAPRACTICEWIDGET_H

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
    TutorialExtraPracticeWidget(MyLogger *log, int selectionMethod, int movementMethod,
                                QWidget *parent = nullptr);
    ~TutorialExtraPracticeWidget() override;

    int selectionMethod() const { return receivedSelectionMethod; }
    int movementMethod() const { return receivedMovementMethod; }

private:
    std::unique_ptr<Ui::TutorialExtraPracticeWidget> ui;
    ArenaScene *arena;
    int receivedSelectionMethod;
    int receivedMovementMethod;
};

#endif
