/*
 * Drives an AuPlayer from the player strip. The transport buttons, keyboard actions and speed list
 * call into the player, and a 200 ms timer reads its state back. That timer enables the controls,
 * moves the waveform and position read-out, and detects the end of playback. m_lastState holds the
 * state seen on the previous tick: a change from Active to Stopped or Idle with a recording loaded
 * emits finished(), or shows the player's status when it has one. Moves to other recordings are
 * only signalled; the main window answers with setRecording() and setNavigationEnabled().
 */
#include "AuPlayerWidget.h"

#include "AuPlayer.h"
#include "FilterBandSettings.h"
#include "ProgramSettings.h"
#include "TestPostprocessor.h"
#include "ui_AuPlayerWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMediaDevices>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kPollMs = 200;
constexpr int kShortSkipSeconds = 5;
constexpr int kLongSkipSeconds = 30;
// The speed the list starts on, in percent; it must be one of speedSteps() for indexOf to find it.
constexpr int kNormalSpeed = 100;

// Zero-pads to at least two digits: 7 gives "07", while 123 stays "123".
QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

AuPlayerWidget::AuPlayerWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::AuPlayerWidget>())
    , m_timer(new QTimer(this))
{
    // Named before the form is built, which connects on_gui_timer_timeout.
    m_timer->setObjectName(QStringLiteral("gui_timer"));
    m_ui->setupUi(this);
    // Each recording gets a filter chain of its own, with the bands of the
    // settings (read again by reloadSettings()).
    m_player = new AuPlayer(QMediaDevices::defaultAudioOutput(), this,
        [] { return std::make_shared<TestPostprocessor>(readFilterBands); });
    // The player starts at the volume the form gives the slider.
    m_player->setVolume(volume());
    m_timer->start(kPollMs);
    connect(m_ui->btnAudioFirst, &QToolButton::clicked, this, &AuPlayerWidget::firstRequested);
    connect(m_ui->btnAudioPrev, &QToolButton::clicked, this, &AuPlayerWidget::prevRequested);
    connect(m_ui->btnAudioNext, &QToolButton::clicked, this, &AuPlayerWidget::nextRequested);
    connect(m_ui->btnAudioLast, &QToolButton::clicked, this, &AuPlayerWidget::lastRequested);
    setNavigationVisible(true);
    // Must come before updateVolumeControls() and the speed list, which use m_actMute, m_actSlower
    // and m_actFaster created here.
    setUpKeyboard();
    // The waveform takes the height the player area is given.
    m_ui->wwAudioPosition->setMaximumHeight(QWIDGETSIZE_MAX);
    m_ui->wwAudioPosition->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_ui->verticalLayout->setStretchFactor(m_ui->horizontalLayout_wave, 1);
    // ... and the width: the volume slider keeps its own size.
    m_ui->horizontalLayout_wave->setStretchFactor(m_ui->wwAudioPosition, 1);
    m_ui->sliVolume->setSizePolicy(QSizePolicy::Preferred, m_ui->sliVolume->sizePolicy().verticalPolicy());
    // Room for "100 %": the strip keeps its layout as the volume moves.
    QLabel *percent = m_ui->lblVolumePercent;
    percent->setMinimumWidth(percent->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    updateVolumeControls();
    {
        // Normal speed until the saved one is applied, which filling the
        // list must not overwrite.
        const QSignalBlocker quiet(m_ui->cmbSpeed);
        // Each item's data is its percent and its text the factor: 125 shows "1.25×" and 100 shows
        // "1×".
        for (int percent : speedSteps())
            m_ui->cmbSpeed->addItem(QStringLiteral("%1×").arg(double(percent) / 100.0), percent);
        // 100 is the third step, so index 2.
        m_ui->cmbSpeed->setCurrentIndex(int(speedSteps().indexOf(kNormalSpeed)));
    }
    // The read-out keeps its width whatever it shows: a long message is
    // elided, never widening the window.
    m_ui->lblAudioPosition->setSizeText(QStringLiteral("00:00:00:00 / 00:00:00:00 (00:00:00)"));
    // No recording is loaded yet, so this empties the read-out.
    updatePositionLabel(0);
    // An output that could not be opened is reported in the read-out from the start.
    if (!m_player->hasOutput())
        showStatus(m_player->status());
}

AuPlayerWidget::~AuPlayerWidget()
{
    // The output's close runs the event loop: the widget must still be whole.
    m_timer->stop();
    delete m_player;
}

bool AuPlayerWidget::setRecording(RecordingInfoPtr recording)
{
    // Playback starts before the waveform is loaded, so a waveform that throws is only logged and
    // cleared, and the audio keeps playing. The return value reports playback alone.
    m_recording = std::move(recording);
    if (!m_recording) {
        m_ui->wwAudioPosition->setRecording(nullptr);
        m_player->stop();
        updatePositionLabel(0);
        return false;
    }
    const bool playing = m_player->play(m_recording->path);
    if (playing)
        m_lastState = QAudio::ActiveState;
    else
        showStatus(m_player->status());
    try {
        m_ui->wwAudioPosition->setRecording(m_recording);
    } catch (const std::exception &e) {
        qWarning() << "waveform of" << m_recording->path << e.what();
        m_ui->wwAudioPosition->setRecording(nullptr);
    }
    return playing;
}

void AuPlayerWidget::setNavigationEnabled(bool first, bool prev, bool next, bool last, bool play)
{
    m_ui->btnAudioFirst->setEnabled(first);
    m_ui->btnAudioPrev->setEnabled(prev);
    m_ui->btnAudioNext->setEnabled(next);
    m_ui->btnAudioLast->setEnabled(last);
    // The keyboard actions for the previous and next recording follow their buttons' enabled
    // state.
    m_actPrevious->setEnabled(prev);
    m_actNext->setEnabled(next);
    // The poll enables Play while stopped only when this is set.
    m_playAllowed = play;
}

void AuPlayerWidget::setNavigationVisible(bool visible)
{
    for (QWidget *button : { m_ui->btnAudioFirst, m_ui->btnAudioPrev, m_ui->btnAudioNext, m_ui->btnAudioLast })
        button->setVisible(visible);
}

bool AuPlayerWidget::setAudioDevice(const QAudioDevice &device)
{
    const bool ok = m_player->setDevice(device);
    if (!ok)
        qWarning() << "audio device refused:" << device.description();
    return ok;
}

QAudioDevice AuPlayerWidget::audioDevice() const
{
    return m_player->device();
}

bool AuPlayerWidget::chooseAudioDevice(const QAudioDevice &device)
{
    const bool ok = setAudioDevice(device);
    Settings::Preferences::saveAudioDeviceName(device.description());
    return ok;
}

QAudioDevice AuPlayerWidget::outputDeviceNamed(const QString &name)
{
    // With several devices of the same description, the first one wins; an empty or unknown name
    // gives the default device.
    for (const QAudioDevice &device : QMediaDevices::audioOutputs())
        if (device.description() == name)
            return device;
    return QMediaDevices::defaultAudioOutput();
}

void AuPlayerWidget::applySavedSettings()
{
    setAudioDevice(outputDeviceNamed(Settings::Preferences::readAudioDeviceName()));
    // The saved volume is a percent: 75 gives 0.75.
    setVolume(float(Settings::Playback::readVolume()) / 100.0f);
    setSpeedPercent(Settings::Playback::readSpeedPercent());
    setWaveColors(readWaveColors());
}

void AuPlayerWidget::setVolume(float volume)
{
    // Maps 0..1 onto the slider's range, truncating toward zero: with a maximum of 100, 0.755
    // gives 75. A changed value reaches the player through on_sliVolume_valueChanged.
    m_ui->sliVolume->setValue(int(float(m_ui->sliVolume->maximum()) * volume));
}

float AuPlayerWidget::volume() const
{
    return float(m_ui->sliVolume->value()) / float(m_ui->sliVolume->maximum());
}

void AuPlayerWidget::setWaveColors(const WaveColors &colors)
{
    m_ui->wwAudioPosition->setColors(colors);
}

void AuPlayerWidget::reloadSettings()
{
    m_player->reloadFilters();
    setWaveColors(readWaveColors());
}

void AuPlayerWidget::on_btnAudioPlay_clicked()
{
    // With nothing loaded, the main window is asked for a recording. When paused, playback resumes
    // in place. Otherwise the recording plays again from its start.
    if (!m_recording)
        Q_EMIT playRequested();
    else if (m_player->state() == QAudio::SuspendedState)
        m_player->resume();
    else if (m_player->play(m_recording->path))
        m_lastState = QAudio::ActiveState;
    else
        showStatus(m_player->status());
}

void AuPlayerWidget::on_btnAudioPause_clicked()
{
    m_player->suspend();
}

void AuPlayerWidget::on_btnAudioStop_clicked()
{
    m_player->stop();
    // Setting Stopped here keeps the next poll from treating a user's stop as the natural end,
    // which would emit finished().
    m_lastState = QAudio::StoppedState;
    // With the recording dropped, a later Play emits playRequested instead of replaying.
    m_recording.reset();
    m_ui->wwAudioPosition->setRecording(nullptr);
    updatePositionLabel(0);
    Q_EMIT stopped();
}

void AuPlayerWidget::on_wwAudioPosition_sliderMoved(int pos)
{
    // The waveform takes the position seek() returns, not the slider's own value.
    m_ui->wwAudioPosition->setPosition(int(m_player->seek(pos)));
}

void AuPlayerWidget::on_sliVolume_valueChanged(int pos)
{
    // volumeChanged carries the same 0..1 fraction the player gets.
    const float v = float(pos) / float(m_ui->sliVolume->maximum());
    m_player->setVolume(v);
    updateVolumeControls();
    Q_EMIT volumeChanged(v);
}

void AuPlayerWidget::on_gui_timer_timeout()
{
    // Without an output nothing is updated, and finished() is never emitted.
    if (!m_player->hasOutput())
        return;
    const QAudio::State state = m_player->state();
    WaveWidget *wave = m_ui->wwAudioPosition;
    wave->setLive(m_recording && m_player->isLive());
    switch (state) {
    case QAudio::ActiveState:
        wave->setEnabled(true);
        m_ui->btnAudioPlay->setEnabled(false);
        m_ui->btnAudioPause->setEnabled(true);
        m_ui->btnAudioStop->setEnabled(true);
        break;
    case QAudio::SuspendedState:
        // When paused, the waveform keeps whatever enabled state it had.
        m_ui->btnAudioPlay->setEnabled(true);
        m_ui->btnAudioPause->setEnabled(false);
        m_ui->btnAudioStop->setEnabled(true);
        break;
    case QAudio::StoppedState:
    case QAudio::IdleState:
        wave->setEnabled(false);
        // The check keeps a stopped player from resetting the waveform on every tick.
        if (wave->position() != 0)
            wave->setPosition(0);
        m_ui->btnAudioPlay->setEnabled(m_playAllowed);
        m_ui->btnAudioPause->setEnabled(false);
        m_ui->btnAudioStop->setEnabled(false);
        break;
    }

    if (state == QAudio::StoppedState || state == QAudio::IdleState) {
        // Only the tick on which the state leaves Active ends playback. m_lastState is overwritten
        // at the end of every tick, so later stopped ticks do not emit finished() again.
        if (m_lastState == QAudio::ActiveState && m_recording) {
            if (m_player->status().isEmpty())
                Q_EMIT finished();
            else
                showStatus(m_player->status()); // an output failure is no end of the recording
        }
    } else {
        // The player's rate is in bits, so 128000 bit/s is 16000 bytes per second, and a heard
        // position of 48000 bytes shows 3 s. A zero rate shows 0.
        const int bytesPerSecond = m_player->bitsPerSecond() / 8;
        // What is being heard, in the recording's time: the decoder reads
        // ahead by what the output holds, more so at a higher speed.
        const qint64 heard = m_player->heardPosition();
        updatePositionLabel(bytesPerSecond > 0 ? heard / bytesPerSecond : 0);
        // The total is set only when the player's size differs from it.
        if (wave->total() != quint32(m_player->size()))
            wave->setTotal(quint32(m_player->size()));
        wave->setPosition(int(heard));
    }
    // Skips and jumps to the start or end work only while a recording is playing or paused.
    const bool loaded = m_recording && (state == QAudio::ActiveState || state == QAudio::SuspendedState);
    for (QAction *action : m_actPositionMoves)
        action->setEnabled(loaded);
    // Space stays usable with nothing loaded when the main window allows playing, since
    // playOrPause then asks it for a recording.
    m_actPlayPause->setEnabled(m_recording || m_playAllowed);
    m_lastState = state;
}

QAction *AuPlayerWidget::addKeyboardAction(const QString &text, const QKeySequence &key)
{
    // Each action goes into m_actions in creation order, which is the menu order keyboardActions()
    // returns. The tooltip shows the first shortcut in the platform's notation.
    auto *action = new QAction(text, this);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    addAction(action); // shortcuts live while the widget is shown, menu or not
    m_actions << action;
    return action;
}

void AuPlayerWidget::setUpKeyboard()
{
    m_actPlayPause = addKeyboardAction(tr("Play/Pause"), QKeySequence(Qt::Key_Space));
    connect(m_actPlayPause, &QAction::triggered, this, &AuPlayerWidget::playOrPause);
    // A null entry marks a group boundary for the menu.
    m_actions << nullptr;

    const struct {
        QString text;
        QKeySequence key;
        int seconds;
    } skips[] = {
        { tr("Back %1 seconds").arg(kShortSkipSeconds), QKeySequence(Qt::Key_Left), -kShortSkipSeconds },
        { tr("Forward %1 seconds").arg(kShortSkipSeconds), QKeySequence(Qt::Key_Right), kShortSkipSeconds },
        { tr("Back %1 seconds").arg(kLongSkipSeconds), QKeySequence(Qt::SHIFT | Qt::Key_Left), -kLongSkipSeconds },
        { tr("Forward %1 seconds").arg(kLongSkipSeconds), QKeySequence(Qt::SHIFT | Qt::Key_Right), kLongSkipSeconds },
    };
    for (const auto &entry : skips) {
        QAction *action = addKeyboardAction(entry.text, entry.key);
        const int seconds = entry.seconds;
        // The seconds are captured by value for each action.
        connect(action, &QAction::triggered, this, [this, seconds] { skip(seconds); });
        // m_actPositionMoves ends up as back 5, forward 5, back 30, forward 30, start, end;
        // indexes 0 and 1 feed the skip buttons below.
        m_actPositionMoves << action;
    }
    QAction *start = addKeyboardAction(tr("To the start"), QKeySequence(Qt::Key_Home));
    connect(start, &QAction::triggered, this, &AuPlayerWidget::toStart);
    QAction *end = addKeyboardAction(tr("To the end"), QKeySequence(Qt::Key_End));
    connect(end, &QAction::triggered, this, &AuPlayerWidget::toEnd);
    m_actPositionMoves << start << end;
    m_actions << nullptr;

    m_actPrevious = addKeyboardAction(tr("Previous recording"), QKeySequence(Qt::CTRL | Qt::Key_Up));
    connect(m_actPrevious, &QAction::triggered, this, &AuPlayerWidget::prevRequested);
    m_actNext = addKeyboardAction(tr("Next recording"), QKeySequence(Qt::CTRL | Qt::Key_Down));
    connect(m_actNext, &QAction::triggered, this, &AuPlayerWidget::nextRequested);
    m_actions << nullptr;

    m_actMute = addKeyboardAction(tr("Mute"), QKeySequence(Qt::Key_M));
    m_actMute->setCheckable(true);
    connect(m_actMute, &QAction::toggled, this, &AuPlayerWidget::setMuted);
    // The mute button shows the action, so clicking it toggles the action and so calls setMuted.
    m_ui->btnMute->setDefaultAction(m_actMute);
    m_actions << nullptr;

    m_actSlower = addKeyboardAction(tr("Slower"), QKeySequence(Qt::Key_BracketLeft));
    connect(m_actSlower, &QAction::triggered, this, [this] { stepSpeed(-1); });
    m_actFaster = addKeyboardAction(tr("Faster"), QKeySequence(Qt::Key_BracketRight));
    connect(m_actFaster, &QAction::triggered, this, [this] { stepSpeed(1); });
    const QString speedTip
        = tr("Playback speed, the pitch kept (%1: %2, %3: %4)")
              .arg(m_actSlower->text(), m_actSlower->shortcut().toString(QKeySequence::NativeText),
                  m_actFaster->text(), m_actFaster->shortcut().toString(QKeySequence::NativeText));
    m_ui->cmbSpeed->setToolTip(speedTip);
    m_ui->lblSpeed->setToolTip(speedTip);
    m_actions << nullptr;

    const struct {
        QString text;
        QList<QKeySequence> keys;
        void (WaveWidget::*zoom)();
    } zooms[] = {
        { tr("Zoom in"), { QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal) }, &WaveWidget::zoomIn },
        { tr("Zoom out"), { QKeySequence(Qt::Key_Minus) }, &WaveWidget::zoomOut },
        { tr("Whole recording"), { QKeySequence(Qt::Key_0) }, &WaveWidget::zoomWhole },
    };
    for (const auto &entry : zooms) {
        // The first key gives the tooltip; setShortcuts then installs them all, so Zoom in answers
        // both plus and equals.
        QAction *action = addKeyboardAction(entry.text, entry.keys.first());
        action->setShortcuts(entry.keys);
        // The triggered signal goes straight to the waveform's zoom member.
        connect(action, &QAction::triggered, m_ui->wwAudioPosition, entry.zoom);
    }

    // The buttons show the actions' short texts; the menu shows the long ones.
    m_actPositionMoves[0]->setIconText(QStringLiteral("-%1 s").arg(kShortSkipSeconds));
    m_actPositionMoves[1]->setIconText(QStringLiteral("+%1 s").arg(kShortSkipSeconds));
    m_ui->btnSkipBack->setDefaultAction(m_actPositionMoves[0]);
    m_ui->btnSkipForward->setDefaultAction(m_actPositionMoves[1]);
    // They stay disabled until a poll sees a recording loaded.
    for (QAction *action : m_actPositionMoves)
        action->setEnabled(false);

    showShortcutInToolTip(m_ui->btnAudioPlay, tr("Play"), m_actPlayPause);
    showShortcutInToolTip(m_ui->btnAudioPause, tr("Pause"), m_actPlayPause);
    showShortcutInToolTip(m_ui->btnAudioPrev, m_actPrevious->text(), m_actPrevious);
    showShortcutInToolTip(m_ui->btnAudioNext, m_actNext->text(), m_actNext);
    m_ui->btnAudioStop->setToolTip(tr("Stop"));
    m_ui->btnAudioFirst->setToolTip(tr("First recording"));
    m_ui->btnAudioLast->setToolTip(tr("Last recording"));

    // Space on a focused button or list box is that control's own key.
    qApp->installEventFilter(this);
}

void AuPlayerWidget::showShortcutInToolTip(QWidget *control, const QString &text, const QAction *action)
{
    control->setToolTip(QStringLiteral("%1 (%2)").arg(text, action->shortcut().toString(QKeySequence::NativeText)));
}

bool AuPlayerWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Accepting ShortcutOverride for plain Space on a button or combo box sends the key to that
    // control instead of firing Play/Pause. Shift or other modifiers leave the shortcut as it is.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier
            && (qobject_cast<QAbstractButton *>(watched) || qobject_cast<QComboBox *>(watched)))
            event->accept();
    }
    // The event is never consumed here; it only gets marked as accepted.
    return QWidget::eventFilter(watched, event);
}

void AuPlayerWidget::playOrPause()
{
    if (!m_recording) {
        Q_EMIT playCurrentRequested();
        return;
    }
    // Any state other than Active, paused or stopped, goes to Play, which either resumes or
    // restarts.
    if (m_player->state() == QAudio::ActiveState)
        on_btnAudioPause_clicked();
    else
        on_btnAudioPlay_clicked();
}

qint64 AuPlayerWidget::position() const
{
    return m_player->position();
}

const QList<int> &AuPlayerWidget::speedSteps()
{
    // Ascending and in the combo box's item order: stepSpeed and the enabled states of Slower and
    // Faster depend on index order matching speed.
    static const QList<int> steps { 50, 75, 100, 125, 150, 175, 200 };
    return steps;
}

void AuPlayerWidget::setSpeedPercent(int percent)
{
    const QList<int> &steps = speedSteps();
    // Takes the step at the smallest distance: 110 is 10 from 100 and 15 from 125, so it gives
    // 100. A changed index reaches the player and the settings through
    // on_cmbSpeed_currentIndexChanged.
    const auto nearest = std::min_element(steps.begin(), steps.end(),
        [percent](int a, int b) { return std::abs(a - percent) < std::abs(b - percent); });
    m_ui->cmbSpeed->setCurrentIndex(int(nearest - steps.begin()));
}

int AuPlayerWidget::speedPercent() const
{
    return m_ui->cmbSpeed->currentData().toInt();
}

void AuPlayerWidget::stepSpeed(int steps)
{
    // Held to the list's ends: at 200 % a further Faster keeps index 6.
    const int index = std::clamp(m_ui->cmbSpeed->currentIndex() + steps, 0, m_ui->cmbSpeed->count() - 1);
    m_ui->cmbSpeed->setCurrentIndex(index);
}

void AuPlayerWidget::on_cmbSpeed_currentIndexChanged(int index)
{
    // The combo box reports -1 when it has no current item; there is no speed to apply then.
    if (index < 0)
        return;
    const int percent = speedPercent();
    m_player->setSpeed(double(percent) / 100.0);
    m_actSlower->setEnabled(index > 0);
    m_actFaster->setEnabled(index < m_ui->cmbSpeed->count() - 1);
    // Every change is saved, including the one applySavedSettings makes.
    Settings::Playback::saveSpeedPercent(percent);
}

void AuPlayerWidget::skip(int seconds)
{
    if (!m_recording)
        return;
    // Seconds become bytes: -5 s at 16000 bytes per second asks the player to move back 80000
    // bytes. The waveform then takes the position skip() returns.
    const qint64 bytesPerSecond = m_player->bitsPerSecond() / 8;
    m_ui->wwAudioPosition->setPosition(int(m_player->skip(seconds * bytesPerSecond)));
}

void AuPlayerWidget::toStart()
{
    if (m_recording)
        m_ui->wwAudioPosition->setPosition(int(m_player->seek(0)));
}

void AuPlayerWidget::toEnd()
{
    if (m_recording)
        m_ui->wwAudioPosition->setPosition(int(m_player->seekToEnd()));
}

void AuPlayerWidget::setMuted(bool muted)
{
    m_actMute->setChecked(muted); // a change comes back here once through toggled: harmless
    m_player->setMuted(muted);
    updateVolumeControls();
}

bool AuPlayerWidget::isMuted() const
{
    return m_player->isMuted();
}

void AuPlayerWidget::updateVolumeControls()
{
    // The label shows the slider's raw value followed by a percent sign.
    m_ui->lblVolumePercent->setText(QStringLiteral("%1 %").arg(m_ui->sliVolume->value()));
    const bool muted = m_player->isMuted();
    m_actMute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    m_actMute->setIconText(muted ? tr("Unmute") : tr("Mute"));
}

QString AuPlayerWidget::formatDuration(qint64 seconds)
{
    // Hours wrap at 24 only once there is a day field. For example, 90061 s is 1501 min and 1 day,
    // giving "01:01:01:01", while 3725 s gives "01:02:05".
    const qint64 minutes = seconds / 60;
    const qint64 days = minutes / 1440;
    QString text;
    if (days >= 1)
        text += twoDigits(days) + QLatin1Char(':');
    text += twoDigits(minutes / 60 - 24 * days) + QLatin1Char(':');
    text += twoDigits(minutes % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    return text;
}

void AuPlayerWidget::updatePositionLabel(qint64 elapsed)
{
    if (!m_recording) {
        // Idle: no recording, so no time to show.
        m_ui->lblAudioPosition->clear();
        m_ui->lblAudioPosition->setToolTip(QString());
        return;
    }
    // The wall-clock time at the heard position: the recording's start plus the elapsed seconds.
    const QString timeOfDay = m_recording->start.addSecs(elapsed).toString(QStringLiteral("HH:mm:ss"));
    // A call still being recorded is as long as what the logger has written.
    const bool live = m_player->isLive();
    const int bytesPerSecond = m_player->bitsPerSecond() / 8;
    // A negative stored length counts as 0.
    qint64 length = std::max<qint64>(m_recording->length, 0);
    // While live, the larger of the stored length and the seconds the player's size covers is
    // shown.
    if (live && bytesPerSecond > 0)
        length = std::max(length, m_player->size() / bytesPerSecond);
    m_ui->lblAudioPosition->setText((live ? tr("LIVE") + QLatin1Char(' ') : QString()) + formatDuration(elapsed)
        + QStringLiteral(" / ") + formatDuration(length) + QStringLiteral(" (") + timeOfDay + QLatin1Char(')'));
    // This clears a tooltip left by showStatus.
    m_ui->lblAudioPosition->setToolTip(QString());
}

void AuPlayerWidget::showStatus(const QString &status)
{
    // An empty status means nothing to report, and the read-out keeps its text.
    if (status.isEmpty())
        return;
    m_ui->lblAudioPosition->setText(status);
    m_ui->lblAudioPosition->setToolTip(status);
}
