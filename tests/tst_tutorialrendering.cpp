// Guards how the tutorial looks at the default font: every text fits its
// widget without clipping, no widget covers another, and each page and each
// step of the dialog renders to a picture kept for review in the build tree.
#include "arena/arenarobot.h"
#include "arena/arenascene.h"
#include "arena/goaltarget.h"
#include "base/mylogger.h"
#include "base/studyrandom.h"
#include "support/textfit.h"
#include "tutorial/tutorialachievingmultipletaskswidget.h"
#include "tutorial/tutorialdialog.h"
#include "tutorial/tutorialextrapracticewidget.h"
#include "tutorial/tutorialintrowidget.h"
#include "tutorial/tutorialmovingwidget.h"
#include "tutorial/tutorialmultipleagentswidget.h"
#include "tutorial/tutorialsimpletaskwidget.h"

#include <QDir>
#include <QGraphicsView>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using PageFactory = std::function<QWidget *(MyLogger *)>;

// Every page is resized to this before it is checked or grabbed, and the grabbed picture must come
// out at exactly this size.
const QSize pageSize(650, 570);

// What a picture fails to show of the arenas in the views under root: each
// robot's colour at its centre, some ink on each target, and the walls of a
// map picture.
QString missingFromPicture(QWidget *root, const QImage &picture)
{
    // The views are taken in turn, and the first problem found is returned. Each call therefore
    // reports at most one problem, and a root with no views gives an empty string.
    const auto views = root->findChildren<QGraphicsView *>();
    for (QGraphicsView *view : views) {
        // A view whose scene is not an ArenaScene, or that has no scene at all, is reported as a
        // problem rather than skipped.
        auto *arena = qobject_cast<ArenaScene *>(view->scene());
        if (!arena)
            return view->objectName() + QStringLiteral(" shows no arena");
        // The viewport's top-left corner is taken in root's coordinates, so the crop below covers
        // exactly what the viewport shows. This only holds for a picture grabbed from the same
        // root at the same scale.
        const QPoint origin = view->viewport()->mapTo(root, QPoint(0, 0));
        const QImage shown = picture.copy(QRect(origin, view->viewport()->size()));
        // The background colour is read from the middle of row 1 of the crop. Any pixel that
        // differs from it counts as ink on a target.
        const QRgb background = shown.pixel(shown.width() / 2, 1);
        for (ArenaRobot *robot : arena->robots()) {
            // mapFromScene gives viewport coordinates, which match the crop's origin. The pixel at
            // the robot's centre must equal its colour exactly, so anything drawn over that centre
            // fails the check.
            const QPoint centre = view->mapFromScene(robot->pos());
            if (shown.pixelColor(centre) != robot->color())
                return QStringLiteral("%1: robot %2 not seen")
                    .arg(view->objectName(), robot->name());
        }
        for (GoalTarget *anchor : arena->targets()) {
            // The linked targets are checked along with the anchor, so every member of a group
            // must show. A target reached from several anchors may be checked more than once.
            QList<GoalTarget *> group = anchor->linkedTargets();
            group << anchor;
            for (GoalTarget *target : group) {
                // The target's scene rectangle is mapped to viewport pixels. valid() skips pixels
                // outside the crop, so a target cut off by the viewport counts only the pixels it
                // shows there.
                const QRect box = view->mapFromScene(target->sceneBoundingRect()).boundingRect();
                int ink = 0;
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x <= box.right(); ++x)
                        ink += shown.valid(x, y) && shown.pixel(x, y) != background;
                // A target box with fewer than five pixels that differ from the background counts
                // as not drawn.
                if (ink < 5)
                    return view->objectName() + QStringLiteral(": a target not seen");
            }
        }
        // A map must put at least as many dark pixels (gray below 64) anywhere in the crop as the
        // crop is wide. For example, a 400-pixel-wide viewport needs 400 such pixels.
        if (arena->mapItem()) {
            int dark = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    dark += qGray(shown.pixel(x, y)) < 64;
            if (dark < shown.width())
                return view->objectName() + QStringLiteral(": no walls seen");
        }
    }
    // An empty string means nothing was found missing; the callers test it with isEmpty().
    return QString();
}

QString renderPath(const QString &name)
{
    // The folder is created on every call, and each picture is saved under a fixed name. A later
    // run therefore overwrites the pictures of an earlier one.
    QDir().mkpath(QStringLiteral(VELTRANO_RENDER_DIR));
    return QDir(QStringLiteral(VELTRANO_RENDER_DIR)).filePath(name + QStringLiteral(".png"));
}

} // namespace

// Registering the type lets PageFactory serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PageFactory)

class TestTutorialRendering : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageTextsFitTheirLabels_data();
    void pageTextsFitTheirLabels();
    void headingsFitTheirLabel_data();
    void headingsFitTheirLabel();
    void pagesRenderAtTheirRealSize_data();
    void pagesRenderAtTheirRealSize();
    void dialogRendersEveryStep_data();
    void dialogRendersEveryStep();

private:
    // Each test function gets a fresh logger from init(). Pages and dialogs receive its raw
    // pointer, which stays valid until cleanup().
    std::unique_ptr<MyLogger> log;
};

void TestTutorialRendering::init()
{
    // The same tasks in the same places on every run, for pictures that
    // can be compared between builds.
    StudyRandom::seed(7);
    log = std::make_unique<MyLogger>(QString());
}

// QtTest calls this after every test function, including one that failed, so each logger made in
// init() is removed and released.
void TestTutorialRendering::cleanup()
{
    log->removeFile();
    log.reset();
}

void TestTutorialRendering::pageTextsFitTheirLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PageFactory>("factory");
    QTest::newRow("intro") << "intro"
                           << PageFactory([](MyLogger *l) { return new TutorialIntroWidget(l); });
    QTest::newRow("moving") << "moving"
                            << PageFactory([](MyLogger *l) { return new TutorialMovingWidget(l); });
    QTest::newRow("simple task") << "simpletask" << PageFactory([](MyLogger *l) {
        return new TutorialSimpleTaskWidget(l, SelectionMethod::Click, MovementMethod::Formation);
    });
    // Selection 0 only goes with movement 0, and the other values only go with each other. That
    // gives five rows: (0,0), (1,1), (1,2), (2,1) and (2,2).
    for (int selection = 0; selection <= 2; ++selection) {
        for (int movement = 0; movement <= 2; ++movement) {
            if ((selection == 0) != (movement == 0))
                continue;
            QTest::addRow("multiple agents, selection %d, movement %d", selection, movement)
                << QStringLiteral("multipleagents-%1-%2").arg(selection).arg(movement)
                << PageFactory([selection, movement](MyLogger *l) {
                       return new TutorialMultipleAgentsWidget(l, SelectionMethod(selection),
                                                               MovementMethod(movement));
                   });
        }
    }
    QTest::newRow("complex tasks") << "complextasks" << PageFactory([](MyLogger *l) {
        return new TutorialAchievingMultipleTasksWidget(l, SelectionMethod::Click,
                                                        MovementMethod::Formation);
    });
    QTest::newRow("extra practice") << "extrapractice" << PageFactory([](MyLogger *l) {
        return new TutorialExtraPracticeWidget(l, SelectionMethod::Click,
                                               MovementMethod::Formation);
    });
}

void TestTutorialRendering::pageTextsFitTheirLabels()
{
    QFETCH(PageFactory, factory);
    // The unique_ptr deletes the page even when a QVERIFY2 below returns early.
    std::unique_ptr<QWidget> page(factory(log.get()));
    // The page is checked at the same size at which pagesRenderAtTheirRealSize grabs it.
    page->resize(pageSize);
    const QString clipped = TextFit::clippedText(page.get());
    // The message shown on failure is the description returned by TextFit.
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
    const QString overlap = TextFit::overlappingWidgets(page.get());
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));
}

void TestTutorialRendering::headingsFitTheirLabel_data()
{
    QTest::addColumn<QString>("title");
    // Each title serves as both the row's name and its value.
    for (const char *title : {"Introduction", "Moving Agents", "Completing Tasks",
                              "Moving Multiple Agents", "Completing Complex Tasks", "Practice"})
        QTest::newRow(title) << QString::fromLatin1(title);
}

void TestTutorialRendering::headingsFitTheirLabel()
{
    QFETCH(QString, title);
    // The dialog is never shown, so the heading keeps whatever size the dialog's construction gave
    // it.
    TutorialDialog dialog(log.get(), SelectionMethod::Click, MovementMethod::Formation);
    dialog.setStepTitle(title);
    // FindDirectChildrenOnly picks the dialog's own "label" rather than a label of the same name
    // inside a page.
    auto *heading = dialog.findChild<QLabel *>(QStringLiteral("label"), Qt::FindDirectChildrenOnly);
    // The heading fails if its size hint is wider or taller than its actual size.
    QVERIFY(heading->sizeHint().width() <= heading->width());
    QVERIFY(heading->sizeHint().height() <= heading->height());
}

void TestTutorialRendering::pagesRenderAtTheirRealSize_data()
{
    // These are the same rows as pageTextsFitTheirLabels, so every page that is checked for text
    // fit is also rendered.
    pageTextsFitTheirLabels_data();
}

void TestTutorialRendering::pagesRenderAtTheirRealSize()
{
    QFETCH(QString, name);
    QFETCH(PageFactory, factory);
    std::unique_ptr<QWidget> page(factory(log.get()));
    page->resize(pageSize);
    // The page is shown and exposed before grabbing, so the picture holds what the views actually
    // paint.
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    const QImage picture = page->grab().toImage();
    QCOMPARE(picture.size(), pageSize);
    // The picture is saved before its content is checked, so a failing picture still lands in the
    // render folder for review.
    QVERIFY(picture.save(renderPath(QStringLiteral("page-") + name)));
    const QString missing = missingFromPicture(page.get(), picture);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void TestTutorialRendering::dialogRendersEveryStep_data()
{
    QTest::addColumn<int>("step");
    for (int step = 1; step <= 6; ++step)
        QTest::addRow("step %d", step) << step;
}

void TestTutorialRendering::dialogRendersEveryStep()
{
    QFETCH(int, step);
    // Box and Translation are used here, while the other tests use Click and Formation.
    TutorialDialog dialog(log.get(), SelectionMethod::Box, MovementMethod::Translation);
    dialog.show();
    // The loop starts from whatever step the dialog opens on; reaching step 1 may need no advance
    // at all.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Each task page is left as completed, so every step shows the button
    // as the participant meets it.
    while (dialog.step() < step) {
        dialog.enableNext();
        dialog.nextTutorialStep();
    }
    const QImage picture = dialog.grab().toImage();
    // The dialog is grabbed whole, and the picture must be 670 by 670 at every step.
    QCOMPARE(picture.size(), QSize(670, 670));
    QVERIFY(picture.save(renderPath(QStringLiteral("dialog-step%1").arg(step))));
    // The check runs on the dialog as root, so it covers every view on the current page.
    const QString missing = missingFromPicture(&dialog, picture);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

QTEST_MAIN(TestTutorialRendering)
#include "tst_tutorialrendering.moc"
