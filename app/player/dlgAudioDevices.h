#pragma once

#include <QAudioDevice>
#include <QDialog>
#include <QList>

#include <functional>
#include <memory>

class QListWidgetItem;

namespace Ui {
class dlgAudioDevices;
}

/// Lists the audio output devices; a click hands the device to the callback
/// (the dialog stays open). Not modal. Keeps its geometry in the settings.
class dlgAudioDevices : public QDialog {
    Q_OBJECT
public:
    using Callback = std::function<void(const QAudioDevice &)>;

    dlgAudioDevices(Callback callback, const QAudioDevice &current, QWidget *parent = nullptr);
    ~dlgAudioDevices() override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private Q_SLOTS:
    void on_lstDevices_itemClicked(QListWidgetItem *item);
    void on_btnClose_clicked();

private:
    std::unique_ptr<Ui::dlgAudioDevices> m_ui;
    Callback m_callback;
    QList<QAudioDevice> m_devices;
};
