/*
 * Gives the table header a context menu that shows and hides columns. Each right-click builds a
 * fresh menu with one checkable action per logical section, titled from the model's header data.
 * Toggling an action hides or shows its section. While only one section is visible, its action is
 * disabled so that at least one column stays. Moving a section is only logged.
 */
#include "ContextMenuHeaderView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDebug>
#include <QMenu>

ContextMenuHeaderView::ContextMenuHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    connect(this, &QHeaderView::sectionMoved, this, &ContextMenuHeaderView::on_this_sectionMoved);
}

QMenu *ContextMenuHeaderView::createColumnsMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // True while at most one section is visible. Only then is the checked action of that section
    // disabled. Example: with 9 columns and 8 hidden, the one shown column's action is greyed and
    // the 8 others stay enabled.
    const bool lastVisible = visibleSectionCount() <= 1;
    for (int logical = 0; logical < count(); ++logical) {
        const QString title = model() ? model()->headerData(logical, orientation()).toString() : QString();
        QAction *action = menu->addAction(title);
        // The logical index rides in the action's data, so action_triggered toggles the right
        // section whatever the columns' visual order.
        action->setData(logical);
        action->setCheckable(true);
        const bool visible = !isSectionHidden(logical);
        action->setChecked(visible);
        action->setEnabled(!(visible && lastVisible));
        connect(action, &QAction::triggered, this, &ContextMenuHeaderView::action_triggered);
    }
    return menu;
}

void ContextMenuHeaderView::action_triggered(bool checked)
{
    const auto *action = qobject_cast<const QAction *>(sender());
    if (!action)
        return;
    const int logical = action->data().toInt();
    // Hiding the last visible section is refused here too, so no sequence of toggles can leave the
    // header empty.
    if (!checked && visibleSectionCount() <= 1)
        return;
    setSectionHidden(logical, !checked);
}

void ContextMenuHeaderView::on_this_sectionMoved(int logicalIndex, int old_visual_index, int new_visual_index)
{
    // The move itself is the header's; the window saves order and widths with the header state.
    qDebug() << "Column" << logicalIndex << "moved from" << old_visual_index << "to" << new_visual_index;
}

void ContextMenuHeaderView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createColumnsMenu(this);
    // popup() returns at once, so the menu deletes itself when it closes rather than being freed
    // here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

int ContextMenuHeaderView::visibleSectionCount() const
{
    return count() - hiddenSectionCount();
}
