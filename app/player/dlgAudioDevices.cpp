/*
 * Lists the output devices known at construction. Each list item stores its index into m_devices,
 * and a click passes that device to the callback. The dialog's geometry is restored at
 * construction and on each show, and saved on each hide.
 */
#include "dlgAudioDevices.h"

#include "ProgramSettings.h"
#include "ui_dlgAudioDevices.h"

#include <QMediaDevices>

dlgAudioDevices::dlgAudioDevices(Callback callback, const QAudioDevice &current, QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::dlgAudioDevices>())
    , m_callback(std::move(callback))
    , m_devices(QMediaDevices::audioOutputs())
{
    m_ui->setupUi(this);
    for (int i = 0; i < m_devices.size(); ++i) {
        const QAudioDevice &device = m_devices[i];
        auto *item = new QListWidgetItem(device.description() + QLatin1Char(' ') + QString::fromUtf8(device.id()), m_ui->lstDevices);
        item->setData(Qt::UserRole, i);
        // Devices are matched by description, so every device sharing the current device's
        // description is selected.
        if (device.description() == current.description())
            item->setSelected(true);
    }
    restoreGeometry(Settings::Devices::readPosition());
}

dlgAudioDevices::~dlgAudioDevices() = default;

void dlgAudioDevices::showEvent(QShowEvent *event)
{
    restoreGeometry(Settings::Devices::readPosition());
    QDialog::showEvent(event);
}

void dlgAudioDevices::hideEvent(QHideEvent *event)
{
    Settings::Devices::savePosition(saveGeometry());
    QDialog::hideEvent(event);
}

void dlgAudioDevices::on_lstDevices_itemClicked(QListWidgetItem *item)
{
    const int index = item->data(Qt::UserRole).toInt();
    // A stored index outside m_devices, or an empty callback, makes the click do nothing.
    if (index >= 0 && index < m_devices.size() && m_callback)
        m_callback(m_devices[index]);
}

void dlgAudioDevices::on_btnClose_clicked()
{
    close();
}
