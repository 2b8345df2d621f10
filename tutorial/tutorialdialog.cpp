/*
 * Walks the participant through the tutorial pages one at a time inside a dialog. The constructor
 * shows the intro page, and each click on the button replaces the current page with the next one
 * chosen by currentStep. Task pages keep the button disabled until they emit tasksCompleted. Each
 * page is placed in the same rectangle and lowered beneath the dialog's own widgets. When the
 * dialog finishes, the last page is deleted.
 */
#include "tutorialdialog.h"

#include "base/escapekeyguard.h"
#include "tutorial/tutorialachievingmultipletaskswidget.h"
#include "tutorial/tutorialextrapracticewidget.h"
#include "tutorial/tutorialintrowidget.h"
#include "tutorial/tutorialmovingwidget.h"
#include "tutorial/tutorialmultipleagentswidget.h"
#include "tutorial/tutorialsimpletaskwidget.h"
#include "ui_tutorialdialog.h"

namespace {

// The same document as the form's first heading, so that every heading looks
// alike whatever its text.
const char headingTemplate[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
    "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
    "p, li { white-space: pre-wrap; }\n"
    "</style></head><body style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; "
    "font-weight:400; font-style:normal;\">\n"
    "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:18pt;\">%1</span></p>"
    "</body></html>";

// The intro page and every later page take this rectangle, so each step fills the same area of the
// dialog.
const QRect pageGeometry(10, 60, 650, 570);

} // namespace

TutorialDialog::TutorialDialog(MyLogger *log, SelectionMethod selectionMethod,
                               MovementMethod movementMethod, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TutorialDialog>()), log(log), page(nullptr),
      currentStep(1), selectionMethod(selectionMethod), movementMethod(movementMethod)
{
    ui->setupUi(this);
    // Parented to the dialog, so Qt deletes it along with the dialog.
    new EscapeKeyGuard(this);
    connect(ui->pushButton, &QPushButton::clicked, this, &TutorialDialog::nextTutorialStep);

    page = new TutorialIntroWidget(log, this);
    page->setGeometry(pageGeometry);
    page->show();
    // Lowering puts the page at the bottom of its siblings' stacking order, so the dialog's own
    // widgets are drawn over it.
    page->lower();

    // Once the dialog's run is over its page is never seen again; its arenas
    // must not go on writing to the log while the test runs, whether the
    // tutorial ended by its button, the title bar or Escape.
    connect(this, &QDialog::finished, this, &TutorialDialog::dropPage);
}

void TutorialDialog::setStepTitle(const QString &title)
{
    // The title replaces %1 as it stands, so any markup inside it takes effect.
    ui->label->setText(QString::fromLatin1(headingTemplate).arg(title));
}

void TutorialDialog::disableNext()
{
    ui->pushButton->setEnabled(false);
}

void TutorialDialog::enableNext()
{
    ui->pushButton->setEnabled(true);
}

// The intro page is already up when the first click arrives, so step 1 builds the second page.
// After five clicks the Practice page is showing; the sixth click reaches the default case and
// closes the dialog.
void TutorialDialog::nextTutorialStep()
{
    dropPage();

    switch (currentStep) {
    case 1:
        setStepTitle(QStringLiteral("Moving Agents"));
        showPage(new TutorialMovingWidget(log, this));
        break;
    case 2:
        setStepTitle(QStringLiteral("Completing Tasks"));
        showTaskPage(new TutorialSimpleTaskWidget(log, selectionMethod, movementMethod, this));
        break;
    case 3:
        setStepTitle(QStringLiteral("Moving Multiple Agents"));
        showPage(new TutorialMultipleAgentsWidget(log, selectionMethod, movementMethod, this));
        break;
    case 4:
        setStepTitle(QStringLiteral("Completing Complex Tasks"));
        showTaskPage(
            new TutorialAchievingMultipleTasksWidget(log, selectionMethod, movementMethod, this));
        break;
    case 5:
        setStepTitle(QStringLiteral("Practice"));
        ui->pushButton->setText(QStringLiteral("Start the Test >"));
        showPage(new TutorialExtraPracticeWidget(log, selectionMethod, movementMethod, this));
        break;
    default:
        // The page was already dropped above, so the finished handler finds no page and does
        // nothing.
        close();
        return;
    }
    // Only reached after a page is shown, because the default case returns first.
    ++currentStep;
}

void TutorialDialog::showPage(QWidget *newPage)
{
    newPage->setGeometry(pageGeometry);
    newPage->lower();
    newPage->show();
    page = newPage;
}

template <typename TaskPage> void TutorialDialog::showTaskPage(TaskPage *newPage)
{
    // Disabled before the page appears, so the participant cannot skip its tasks. The connection
    // to tasksCompleted turns the button back on.
    disableNext();
    connect(newPage, &TaskPage::tasksCompleted, this, &TutorialDialog::enableNext);
    showPage(newPage);
}

// Hiding first keeps the dying page's arenas from being painted or hit while
// they go.
void TutorialDialog::dropPage()
{
    // The page is null after a drop, for example when finished follows the default case.
    if (!page)
        return;
    QWidget *old = page;
    // The pointer is cleared before the delete, so a drop that runs again during it sees no page.
    page = nullptr;
    old->hide();
    delete old;
}

// Defined here, where Ui::TutorialDialog is a complete type, so that the unique_ptr can delete it.
TutorialDialog::~TutorialDialog() = default;
