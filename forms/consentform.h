#ifndef CONSENTFORM_H
#define CONSENTFORM_H

#include <QDialog>

#include <memory>

namespace Ui {
class ConsentForm;
}

// The first window of every run: the study explained, and consent asked for.
// Only the consent button sets consentGiven; closing the window refuses.
class ConsentForm : public QDialog
{
    Q_OBJECT

public:
    explicit ConsentForm(QWidget *parent = nullptr);
    ~ConsentForm() override;

    bool consentGiven;

public slots:
    void clickedYes();
    void clickedNo();

private:
    std::unique_ptr<Ui::ConsentForm> ui;
};

#endif
