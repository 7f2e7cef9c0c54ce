#pragma once

#include <QObject>

class QWidget;
class RecordingsTableWidgetManager;

/// The View menu's commands on the recordings table's columns: widths that
/// fit their texts, the choice of the shown columns, and the default layout
/// after a confirmation. Their dialogs open over `window`, which owns this
/// object. User-interface thread only.
class TableColumnCommands : public QObject {
    Q_OBJECT
public:
    TableColumnCommands(QWidget &window, RecordingsTableWidgetManager &table);

    void autosize();
    void choose();
    void reset();

private:
    QWidget &m_window;
    RecordingsTableWidgetManager &m_table;
};
