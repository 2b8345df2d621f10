#ifndef CONSENTFORM_H
#define CONSENTFORM_H

#include <QDialog>

#include <memory>

namespace Ui {
class ConsentForm;
}

// The first window of every run: the study explained, and consent asked for.
// Only the consent button accepts the dialog; its other button, closing the
// window and Escape refuse. Return and Enter do nothing: a participant who
// presses them has not chosen yet.
class ConsentForm : public QDialog
{
    Q_OBJECT

public:
    explicit ConsentForm(QWidget *parent = nullptr);
    ~ConsentForm() override;

    bool consentGiven() const { return result() == QDialog::Accepted; }

public slots:
    void clickedYes();
    void clickedNo();

private:
    std::unique_ptr<Ui::ConsentForm> ui;
};

#endif
