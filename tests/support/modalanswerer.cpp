/*
 * Answers modal windows from a 20 ms timer: expect queues a class name with an action. On each
 * tick, poll takes the active modal widget. If that widget is visible, is not the one answered
 * last and inherits the class at the head of the queue, poll pops that entry, records the name and
 * runs the action. Other windows are left for the test.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

ModalAnswerer::ModalAnswerer(QObject *parent) : QObject(parent)
{
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer.start();
}

void ModalAnswerer::expect(const QString &className, Action action)
{
    expected.push({className, std::move(action)});
}

int ModalAnswerer::pending() const
{
    return int(expected.size());
}

QStringList ModalAnswerer::seen() const
{
    return met;
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // lastAnswered keeps a window that its action has not yet closed from taking the next expected
    // entry; as a QPointer it turns null once that window is deleted.
    if (!modal || modal == lastAnswered || !modal->isVisible() || expected.empty())
        return;
    if (!modal->inherits(expected.front().className.toLatin1().constData()))
        return;
    Expected next = std::move(expected.front());
    expected.pop();
    met << next.className;
    lastAnswered = modal;
    next.action(modal);
}

ModalAnswerer::Action ModalAnswerer::clickButton(const QString &nameOrText)
{
    return [nameOrText](QWidget *window) {
        // Object name is tried first; button texts are compared only when no child has that name,
        // and the first match wins.
        QAbstractButton *button = window->findChild<QAbstractButton *>(nameOrText);
        if (!button) {
            const auto buttons = window->findChildren<QAbstractButton *>();
            for (QAbstractButton *candidate : buttons) {
                if (candidate->text() == nameOrText) {
                    button = candidate;
                    break;
                }
            }
        }
        if (!button) {
            qWarning("ModalAnswerer: no button '%s' in %s", qPrintable(nameOrText),
                     window->metaObject()->className());
            window->close();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

ModalAnswerer::Action ModalAnswerer::clickMessageBoxButton(int standardButton)
{
    return [standardButton](QWidget *window) {
        auto *box = qobject_cast<QMessageBox *>(window);
        QAbstractButton *button =
            box ? box->button(QMessageBox::StandardButton(standardButton)) : nullptr;
        if (!button) {
            qWarning("ModalAnswerer: no such message box button");
            window->close();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

ModalAnswerer::Action ModalAnswerer::closeWindow()
{
    return [](QWidget *window) { window->close(); };
}
