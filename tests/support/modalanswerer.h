#ifndef MODALANSWERER_H
#define MODALANSWERER_H

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <queue>

#include <functional>

class QWidget;

// Answers the modal windows of a run from a timer, the way a participant
// would: each expected window is met in turn, and its answer is one action
// (click a named button, close the window, or anything else the test needs).
// Windows are recognised by class name, e.g. "ConsentForm" or "QMessageBox".
class ModalAnswerer : public QObject
{
    Q_OBJECT

public:
    using Action = std::function<void(QWidget *)>;

    explicit ModalAnswerer(QObject *parent = nullptr);

    void expect(const QString &className, Action action);
    // Expected windows not yet met.
    int pending() const;
    // Class names of the windows met so far, in order.
    QStringList seen() const;

    // Clicks the push button with this object name, or failing that with this text.
    static Action clickButton(const QString &nameOrText);
    // Clicks a standard button of a QMessageBox (e.g. QMessageBox::Yes).
    static Action clickMessageBoxButton(int standardButton);
    // Closes the window as its title-bar button would.
    static Action closeWindow();

private:
    void poll();

    struct Expected
    {
        QString className;
        Action action;
    };
    std::queue<Expected> expected;
    QStringList met;
    QPointer<QWidget> lastAnswered;
    QTimer timer;
};

#endif
