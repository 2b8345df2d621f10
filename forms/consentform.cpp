#include "consentform.h"

#include "ui_consentform.h"

ConsentForm::ConsentForm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::ConsentForm>())
{
    ui->setupUi(this);
    connect(ui->YesIncludeButton, &QPushButton::clicked, this, &ConsentForm::clickedYes);
    connect(ui->NoQuitButton, &QPushButton::clicked, this, &ConsentForm::clickedNo);
    consentGiven = false;
}

void ConsentForm::clickedYes()
{
    consentGiven = true;
    close();
}

void ConsentForm::clickedNo()
{
    consentGiven = false;
    close();
}

ConsentForm::~ConsentForm() = default;
