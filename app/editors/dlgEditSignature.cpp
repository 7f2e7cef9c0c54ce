/*
 * Shows a recording's header and call details in a form and writes the edited call fields to the
 * file only when "Save changes" is pressed. The dialog keeps one open recording object; a
 * successful save releases it, and a failed save reopens it from disk. A separate IntegrityCheck
 * task opens the file on its own, digests it on a pool thread, and its result is posted back to
 * the dialog through a queued connection. Reloading rereads the file, refills the form and starts
 * a new integrity check unless one is still running.
 */
#include "dlgEditSignature.h"

#include "ui_dlgEditSignature.h"

#include "LocalPath.h"
#include "ProgramSettings.h"
#include "Task.h"
#include "xavRecording.h"

#include <QMessageBox>

#include <mutex>

namespace {

QString text(const std::string &value)
{
    // Converts the library's std::string values as UTF-8.
    return QString::fromStdString(value);
}

QDateTime toDateTime(const CVEKDateTime &t)
{
    // Precise to the second; the QDateTime carries no time zone of its own.
    return QDateTime(QDate(t.year(), t.month(), t.day()), QTime(t.hour(), t.minute(), t.second()));
}

int directionIndex(const std::optional<direction_t> &direction)
{
    // Combo box indexes: 0 for no direction, 1 for incoming; any other direction value gives 2.
    if (!direction)
        return 0;
    return *direction == incoming ? 1 : 2;
}

std::optional<direction_t> directionAt(int index)
{
    // The inverse of directionIndex; any index other than 1 or 2 gives no direction.
    switch (index) {
    case 1:
        return incoming;
    case 2:
        return outgoing;
    default:
        return std::nullopt;
    }
}

/// Runs on a worker with a recording object of its own (they are not thread-safe).
QString integrityOf(const std::string &path)
{
    // Failures become the line's text, so the worker never lets an exception escape.
    try {
        xavRecording recording(path);
        return dlgEditSignature::integrityText(recording.integrity.unchanged.get());
    } catch (const std::exception &e) {
        return QCoreApplication::translate("dlgEditSignature", "can't be checked: %1")
            .arg(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

/// Checks the seal on a pool thread, with a recording object of its own
/// (they are not thread-safe); its result is read after done().
class IntegrityCheck : public Task {
public:
    explicit IntegrityCheck(std::string path)
        : m_path(std::move(path))
    {
    }
    // terminate() is called before m_path and m_result, which execute() uses, are destroyed.
    ~IntegrityCheck() override { terminate(); }

    QString result() const
    {
        // Locked because execute() writes m_result from the worker thread.
        std::lock_guard lock(m_resultLock);
        return m_result;
    }

protected:
    void execute() override
    {
        // The slow digest runs outside the lock, so result() does not wait for it.
        QString text = integrityOf(m_path);
        std::lock_guard lock(m_resultLock);
        m_result = std::move(text);
    }

private:
    const std::string m_path;
    mutable std::mutex m_resultLock;
    QString m_result;
};

dlgEditSignature::dlgEditSignature(QWidget *parent, RecordingInfoPtr record, bool timeFormat24)
    : QDialog(parent)
    , ui(std::make_unique<Ui::dlgEditSignature>())
    , m_record(std::move(record))
    , m_recording(openRecording())
    , m_timeFormat24(timeFormat24)
{
    // Runs before setupUi, so when the file is gone the exception leaves the constructor before
    // any of the form is built.
    m_recording->file.requireExisting();
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The header cannot be changed here: its fields look like the dialog's
    // background, so the eye finds the ones that can.
    ui->grpHeader->setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"] { background: palette(window); }"));
    // Created before fillForm, whose checkIntegrity call starts it.
    m_integrity = std::make_unique<IntegrityCheck>(localpath::toBytes(m_record->path));
    // Queued, so the label is set from the dialog's event loop, whichever thread emits done.
    connect(m_integrity.get(), &Task::done, this, [this] { ui->linIntegrity->setText(m_integrity->result()); },
        Qt::QueuedConnection);
    fillForm();
    ui->linPath->setToolTip(m_record->path);
    ui->linCIDName->setFocus();
}

dlgEditSignature::~dlgEditSignature()
{
    // A check that is still running ends before the dialog goes, unheard.
    m_integrity->disconnect(this);
    m_integrity.reset();
}

std::unique_ptr<xavRecording> dlgEditSignature::openRecording() const
{
    // Saving must never create a recording where the file has gone.
    return std::make_unique<xavRecording>(localpath::toBytes(m_record->path), xavRecording::missingFile::refuse);
}

QString dlgEditSignature::integrityText(std::optional<bool> unchanged)
{
    if (!unchanged)
        return tr("not sealed");
    return *unchanged ? tr("unchanged since sealed") : tr("changed since sealed");
}

void dlgEditSignature::fillForm()
{
    using Settings::TimeFormat;
    xavRecording &r = *m_recording;
    ui->linPath->setText(m_record->path);
    // The date always uses MM/dd/yyyy; only the time follows the 12/24-hour setting.
    ui->linDate->setText(m_record->start.toString(QStringLiteral("MM/dd/yyyy")));
    ui->linTime->setText(m_record->start.toString(Settings::formatString(TimeFormat::Time, m_timeFormat24)));
    ui->linSignature->setText(text(r.internals.signature.get()));
    ui->linComputerName->setText(text(r.source.hostname.get()));
    ui->linComputerDescription->setText(text(r.source.hostDescription.get()));
    ui->linChannelNumber->setText(QString::number(r.source.physicalChannel.get()));
    ui->linChannelName->setText(text(r.source.channel.get()));
    ui->linCodec->setText(text(r.source.codec.get()));
    ui->linALC->setText(text(r.internals.alc.get()));
    ui->linESF->setText(text(r.internals.esf.get()));
    ui->linFraming->setText(text(r.internals.framing.get()));
    ui->linResolution->setText(QString::number(r.source.resolution.get()));
    ui->linSwitch->setText(text(r.source.switchType.get()));
    ui->linTimeout->setText(QString::number(r.source.timeout.get()));
    ui->linLoggerModel->setText(text(r.source.loggerModel.get()));
    ui->linSerialNumber->setText(text(r.internals.recordingSerial.get()));
    ui->linLastModified->setText(toDateTime(r.file.lastModified.get())
                                     .toString(Settings::formatString(TimeFormat::DateTime, m_timeFormat24)));

    const QString cidName = text(r.decoding.cidName.get());
    const QString cid = text(r.decoding.incomingCID.get());
    const QString dtmf = text(r.decoding.incomingDTMF.get());
    // Each checkbox is ticked when its decoded value is not empty.
    ui->chkCIDName->setChecked(!cidName.isEmpty());
    ui->linCIDName->setText(cidName);
    ui->chkCID->setChecked(!cid.isEmpty());
    ui->linCID->setText(cid);
    ui->chkDTMF->setChecked(!dtmf.isEmpty());
    ui->linDTMF->setText(dtmf);
    ui->linPhoneNumber->setText(text(r.decoding.number.get()));
    ui->cmbDirection->setCurrentIndex(directionIndex(r.decoding.direction.get()));
    ui->txtNotes->setPlainText(text(r.user.notes.get()));
    ui->txtAddressLookup->setPlainText(text(r.addressLookup.address.get()));
    checkIntegrity();
}

void dlgEditSignature::checkIntegrity()
{
    // A check that is already running is not restarted; its result still reaches the line.
    if (m_integrity->isRunning())
        return;
    ui->linIntegrity->setText(tr("checking..."));
    m_integrity->start();
}

void dlgEditSignature::on_btnSaveChanges_clicked()
{
    // Null after a successful save.
    if (!m_recording)
        return;
    xavRecording &r = *m_recording;
    try {
        r.internals.dtmfDecoded.set(ui->chkDTMF->isChecked());
        r.decoding.incomingDTMF.set(ui->linDTMF->text().toStdString());
        // Caller ID counts as decoded when either the CID or the CID-name box is ticked.
        r.internals.cidDecoded.set(ui->chkCID->isChecked() || ui->chkCIDName->isChecked());
        r.decoding.incomingCID.set(ui->linCID->text().toStdString());
        r.decoding.number.set(ui->linPhoneNumber->text().toStdString());
        // An unticked CID name is stored as empty, while the CID and DTMF texts are stored
        // whatever their boxes say.
        r.decoding.cidName.set(ui->chkCIDName->isChecked() ? ui->linCIDName->text().toStdString() : std::string());
        r.decoding.direction.set(directionAt(ui->cmbDirection->currentIndex()));
        r.addressLookup.address.set(ui->txtAddressLookup->toPlainText().toStdString());
        r.user.notes.set(ui->txtNotes->toPlainText().toStdString());
        // Nothing reaches the file before this flush.
        r.file.flush();
    } catch (const baseRecording::formatViolation &) {
        QMessageBox::critical(this, tr("Error"), tr("Can't apply changes!"), QMessageBox::Ok);
    } catch (const std::exception &e) {
        // The form stays open with the user's edits, so nothing typed is lost.
        m_recording = openRecording();
        QMessageBox::critical(
            this, tr("Error"), tr("Can't apply changes!\n\n%1").arg(QString::fromLocal8Bit(e.what())));
        return;
    }
    m_recording.reset();
    accept();
}

void dlgEditSignature::on_btnAssureContentsAreUnchanged_clicked()
{
    // Shows what the file holds now, discarding what was typed.
    if (!m_recording)
        return;
    // Rereads the file; fillForm then overwrites every field and starts an integrity check unless
    // one is still running.
    m_recording->reload();
    fillForm();
}

void dlgEditSignature::on_btnCancel_clicked()
{
    reject();
}
