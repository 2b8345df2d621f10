#ifndef TUTORIALINTROWIDGET_H
#define TUTORIALINTROWIDGET_H

#include <QWidget>

#include <memory>

namespace Ui {
class TutorialIntroWidget;
}
class ArenaScene;
class MyLogger;

// First tutorial page: three still pictures, each a tiny arena, of an agent,
// of agents in several colours, and of a task.
class TutorialIntroWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TutorialIntroWidget(MyLogger *log, QWidget *parent = nullptr);
    ~TutorialIntroWidget() override;

private:
    std::unique_ptr<Ui::TutorialIntroWidget> ui;
    ArenaScene *oneAgentArena;
    ArenaScene *fourAgentArena;
    ArenaScene *taskArena;
};

#endif
