#ifndef CONSENTFORM_H
#define CONSENTFORM_H

#include "ui_consentform.h"

#include <QDialog>

// The first window of every run: the study explained, and consent asked for.
// Only the consent button sets consentGiven; closing the window refuses.
class ConsentForm : public QDialog
{
    Q_OBJECT

public:
    explicit ConsentForm(QWidget *parent = nullptr);

    bool consentGiven;

public slots:
    void clickedYes();
    void clickedNo();

private:
    Ui::ConsentFormClass ui;
};

#endif
