/*
 * Checks a widget tree for text that would not fit or widgets that overlap, returning a message
 * naming the first problem found or an empty string. clippedText() tests each visible descendant
 * by type against its size hint or wrapped height; overlappingWidgets() tests each pair of a
 * page's direct children, using the drawn text area for labels.
 */
#include "textfit.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace {

QString describe(QWidget *widget, QWidget *root, int neededWidth, int neededHeight,
                 const QSize &room)
{
    return QStringLiteral("%1 in %2: needs %3 x %4, has %5 x %6")
        .arg(widget->objectName(), root->objectName())
        .arg(neededWidth)
        .arg(neededHeight)
        .arg(room.width())
        .arg(room.height());
}

QString clippedLabel(QLabel *label, QWidget *root)
{
    // A wrapped label needs the height of its text at its current width; an unwrapped one needs
    // its size hint.
    const int needed =
        label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    // For a wrapped label the minimum size hint width is its widest unbreakable run.
    const int widest =
        label->wordWrap() ? label->minimumSizeHint().width() : label->sizeHint().width();
    if (needed > label->height() || widest > label->width())
        return describe(label, root, widest, needed, label->contentsRect().size());
    return QString();
}

// The toolkit's own measure of the room a button's text needs, margins and
// frame included: drawn in less, the text is cut at the edges.
QString clippedButton(QPushButton *button, QWidget *root)
{
    const QSize needed = button->sizeHint();
    if (needed.width() > button->width() || needed.height() > button->height())
        return describe(button, root, needed.width(), needed.height(), button->size());
    return QString();
}

QString clippedRadio(QRadioButton *radio, QWidget *root)
{
    const QSize needed = radio->sizeHint();
    if (needed.width() > radio->width() || needed.height() > radio->height())
        return describe(radio, root, needed.width(), needed.height(), radio->size());
    return QString();
}

QRect inkRect(QWidget *widget)
{
    // Any widget but a label counts with its whole geometry.
    auto *label = qobject_cast<QLabel *>(widget);
    if (!label)
        return widget->geometry();
    const int height =
        label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
    // The text's height, placed within the label by its own alignment, then moved into the
    // parent's coordinates, where geometry() lives.
    const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                           QSize(label->width(), height), label->rect());
    return text.translated(label->pos());
}

} // namespace

namespace TextFit {

QString clippedText(QWidget *root)
{
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Widgets hidden relative to the root are skipped, so widgets not currently shown do not
        // count.
        if (!widget->isVisibleTo(root))
            continue;
        QString clipped;
        if (auto *label = qobject_cast<QLabel *>(widget))
            clipped = clippedLabel(label, root);
        else if (auto *button = qobject_cast<QPushButton *>(widget))
            clipped = clippedButton(button, root);
        else if (auto *radio = qobject_cast<QRadioButton *>(widget))
            clipped = clippedRadio(radio, root);
        // The first widget that does not fit ends the search.
        if (!clipped.isEmpty())
            return clipped;
    }
    return QString();
}

QString overlappingWidgets(QWidget *page)
{
    QList<QWidget *> widgets;
    // Only direct children: widgets nested inside them are not compared.
    for (QObject *child : page->children())
        if (auto *widget = qobject_cast<QWidget *>(child))
            widgets << widget;
    const QRect area(QPoint(0, 0), page->size());
    for (int i = 0; i < widgets.size(); ++i) {
        // Leaving the page is judged by the whole geometry, even for a label.
        if (!area.contains(widgets[i]->geometry()))
            return widgets[i]->objectName() + QStringLiteral(" leaves the page");
        // Each pair is compared once, j after i.
        for (int j = i + 1; j < widgets.size(); ++j)
            if (inkRect(widgets[i]).intersects(inkRect(widgets[j])))
                return widgets[i]->objectName() + QStringLiteral(" covers ") +
                       widgets[j]->objectName();
    }
    return QString();
}

} // namespace TextFit
