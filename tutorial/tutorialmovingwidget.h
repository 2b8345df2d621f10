#ifndef TUTORIALMOVINGWIDGET_H
#define TUTORIALMOVINGWIDGET_H

#include <QWidget>

#include <memory>

namespace Ui {
class TutorialMovingWidget;
}
class ArenaScene;
class MyLogger;

// Second tutorial page: one agent to select and move freely. It always
// teaches the first selection and movement methods, whatever the run drew.
class TutorialMovingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit TutorialMovingWidget(MyLogger *log, QWidget *parent = nullptr);
    ~TutorialMovingWidget() override;

private:
    std::unique_ptr<Ui::TutorialMovingWidget> ui;
    ArenaScene *arena;
};

#endif
