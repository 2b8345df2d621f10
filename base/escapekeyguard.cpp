#include "escapekeyguard.h"

#include <QDialog>
#include <QKeyEvent>

EscapeKeyGuard::EscapeKeyGuard(QDialog *dialog) : QObject(dialog)
{
    dialog->installEventFilter(this);
}

// A key that no widget of the dialog took reaches the dialog last, where
// Escape would reject it.
bool EscapeKeyGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
        return true;
    return QObject::eventFilter(watched, event);
}
