/*
 * Wraps the generated consent form in a dialog whose two buttons call accept or reject, so
 * result() tells the caller whether consent was given.
 */
#include "consentform.h"

#include "ui_consentform.h"

ConsentForm::ConsentForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::ConsentForm>())
{
    ui->setupUi(this);
    connect(ui->YesIncludeButton, &QPushButton::clicked, this, &ConsentForm::clickedYes);
    connect(ui->NoQuitButton, &QPushButton::clicked, this, &ConsentForm::clickedNo);
}

void ConsentForm::clickedYes()
{
    accept();
}

void ConsentForm::clickedNo()
{
    reject();
}

ConsentForm::~ConsentForm() = default;
