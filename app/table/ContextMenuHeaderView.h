#pragma once

#include <QHeaderView>

class QMenu;

/// A horizontal table header with movable sections whose context menu shows
/// and hides columns. The last visible column cannot be hidden.
class ContextMenuHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit ContextMenuHeaderView(QWidget *parent = nullptr);

    /// The column menu: one checkable action per column, checked when the
    /// column is visible. The caller owns the menu.
    QMenu *createColumnsMenu(QWidget *parent);

public Q_SLOTS:
    void action_triggered(bool checked);
    void on_this_sectionMoved(int logicalIndex, int old_visual_index, int new_visual_index);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int visibleSectionCount() const;
};
