#ifndef ESCAPEKEYGUARD_H
#define ESCAPEKEYGUARD_H

#include <QObject>

class QDialog;

// Keeps a stray Escape from ending a window whose work would be lost with it
// (the timed test, the tutorial, the survey): a dialog otherwise treats
// Escape like its close button. The window's own buttons and the title bar's
// close still end it. Lives as a child of the dialog it guards.
class EscapeKeyGuard : public QObject
{
    Q_OBJECT

public:
    explicit EscapeKeyGuard(QDialog *dialog);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
