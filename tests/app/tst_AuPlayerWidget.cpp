/*
 * Qt Test cases for the audio player widget: duration text, request signals from its buttons,
 * volume, mute and speed, the shortcuts named in its tool tips, keys typed while a table or a text
 * field has focus, saved playback settings, the output device dialog, and playing to the end or
 * stopping. Each case builds its own AuPlayerWidget, and recordings come from silenceThenLoud in a
 * temporary directory. Settings are redirected to a per-process test location in initTestCase and
 * deleted in cleanupTestCase, so saved volume and speed never reach the user's own settings. Cases
 * that need an audio output skip when QMediaDevices lists none.
 */
#include "AuPlayerWidget.h"
#include "PlayerTestRecordings.h"
#include "ProgramSettings.h"
#include "dlgAudioDevices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class tst_AuPlayerWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The application name carries the process id, so two test runs at once keep separate settings
    // folders.
    void initTestCase() { useTestSettings("tst_AuPlayerWidget"); }
    void cleanupTestCase() { dropTestSettings(); }

    // Under a day the text is hours, minutes and seconds; from one day on, a days field comes
    // first. For example, 90061 = 86400 + 3600 + 60 + 1 gives 01:01:01:01, and 25 hours = 90000 s
    // gives 01:01:00:00.
    void durationFormat_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        // 3725 = 3600 + 2·60 + 5.
        QTest::newRow("hour") << qint64(3725) << "01:02:05";
        QTest::newRow("day") << qint64(90061) << "01:01:01:01";
        QTest::newRow("25 hours") << qint64(25 * 3600) << "01:01:00:00";
    }
    void durationFormat()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(AuPlayerWidget::formatDuration(seconds), text);
    }

    // With no recording loaded, Play cannot start anything, so it asks the owner for one through
    // playRequested.
    void playWithoutRecordingAsksForOne()
    {
        AuPlayerWidget player;
        QSignalSpy asked(&player, &AuPlayerWidget::playRequested);
        player.findChild<QToolButton *>("btnAudioPlay")->click();
        QCOMPARE(asked.size(), 1);
    }

    void navigationButtonsRequestAndFollowTheirEnabledState()
    {
        AuPlayerWidget player;
        QSignalSpy first(&player, &AuPlayerWidget::firstRequested);
        QSignalSpy prev(&player, &AuPlayerWidget::prevRequested);
        QSignalSpy next(&player, &AuPlayerWidget::nextRequested);
        QSignalSpy last(&player, &AuPlayerWidget::lastRequested);
        // The second flag disables Previous, and a disabled QToolButton ignores click(), so
        // prevRequested must stay at zero.
        player.setNavigationEnabled(true, false, true, true, true);
        for (const char *name : { "btnAudioFirst", "btnAudioPrev", "btnAudioNext", "btnAudioLast" })
            player.findChild<QToolButton *>(name)->click();
        QCOMPARE(first.size(), 1);
        QCOMPARE(prev.size(), 0); // disabled
        QCOMPARE(next.size(), 1);
        QCOMPARE(last.size(), 1);
        player.setNavigationVisible(false);
        // isHidden reports an explicit hide even though the widget itself was never shown.
        QVERIFY(player.findChild<QToolButton *>("btnAudioFirst")->isHidden());
    }

    void volumeSlider()
    {
        AuPlayerWidget player;
        // The default is 0.75. The slider runs in percent, so 50 reports 0.5, and setVolume(2.0f)
        // leaves the slider at its top of 100.
        QCOMPARE(player.volume(), 0.75f);
        QSignalSpy changed(&player, &AuPlayerWidget::volumeChanged);
        player.findChild<QSlider *>("sliVolume")->setValue(50);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toFloat(), 0.5f);
        player.setVolume(2.0f);
        QCOMPARE(player.findChild<QSlider *>("sliVolume")->value(), 100);
    }

    void volumeShowsItsPercentAndMuteKeepsIt()
    {
        AuPlayerWidget player;
        auto *percent = player.findChild<QLabel *>("lblVolumePercent");
        QCOMPARE(percent->text(), QStringLiteral("75 %"));
        player.findChild<QSlider *>("sliVolume")->setValue(50);
        QCOMPARE(percent->text(), QStringLiteral("50 %"));
        auto *mute = player.findChild<QToolButton *>("btnMute");
        // Mute is a checkable button kept apart from the volume: the level and its percent label
        // keep 50 while muted.
        mute->click();
        QVERIFY(player.isMuted());
        QVERIFY(mute->isChecked());
        QCOMPARE(player.volume(), 0.5f);
        QCOMPARE(percent->text(), QStringLiteral("50 %"));
        mute->click();
        QVERIFY(!player.isMuted());
    }

    void everyShortcutShowsInItsToolTip()
    {
        AuPlayerWidget player;
        int shortcuts = 0;
        // Null entries in keyboardActions are skipped and not counted. Each of the 15 real actions
        // must end its tool tip with its shortcut in native text, in parentheses.
        for (const QAction *action : player.keyboardActions()) {
            if (!action)
                continue;
            ++shortcuts;
            QVERIFY2(action->toolTip().endsWith('(' + action->shortcut().toString(QKeySequence::NativeText) + ')'),
                qPrintable(action->toolTip()));
        }
        QCOMPARE(shortcuts, 15);
        const std::pair<const char *, const char *> buttons[] = { { "btnAudioPlay", "(Space)" },
            { "btnAudioPause", "(Space)" }, { "btnSkipBack", "(Left)" }, { "btnSkipForward", "(Right)" },
            { "btnAudioPrev", "(Ctrl+Up)" }, { "btnAudioNext", "(Ctrl+Down)" }, { "btnMute", "(M)" } };
        for (const auto &[name, key] : buttons)
            QVERIFY2(player.findChild<QToolButton *>(name)->toolTip().endsWith(QLatin1String(key)), name);
        // The skip buttons show their step as text, five seconds in each direction.
        QCOMPARE(player.findChild<QToolButton *>("btnSkipBack")->text(), QStringLiteral("-5 s"));
        QCOMPARE(player.findChild<QToolButton *>("btnSkipForward")->text(), QStringLiteral("+5 s"));
        const QString speedTip = player.findChild<QComboBox *>("cmbSpeed")->toolTip();
        QVERIFY2(
            speedTip.contains(QLatin1String("Slower: [")) && speedTip.contains(QLatin1String("Faster: ]")),
            qPrintable(speedTip));
    }

    // The table, line edit and check box stand in for a main window's widgets, so the test can
    // check which of them pass keys to the player.
    void keysWorkFromTheTableAndLeaveTextFieldsAlone()
    {
        if (QMediaDevices::audioOutputs().isEmpty())
            QSKIP("no audio server (scripts/test.sh starts one)");
        testsupport::TempDir dir;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *table = new QTableWidget(3, 2);
        auto *field = new QLineEdit;
        auto *box = new QCheckBox(QStringLiteral("option"));
        auto *player = new AuPlayerWidget;
        for (QWidget *w : std::initializer_list<QWidget *> { table, field, box, player })
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        // Keyboard focus only settles in an active window, so the hasFocus waits below depend on
        // this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy prev(player, &AuPlayerWidget::prevRequested);
        QSignalSpy next(player, &AuPlayerWidget::nextRequested);
        QSignalSpy current(player, &AuPlayerWidget::playCurrentRequested);
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());

        // Navigation is enabled only after this point. Before that, Space on the table can only
        // ask for the window's current row.
        QTest::keyClick(table, Qt::Key_Space);
        QCOMPARE(current.size(), 1); // nothing loaded: the window's current row
        player->setNavigationEnabled(true, true, true, true, true);
        QTest::keyClick(table, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(table, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(prev.size(), 1);
        QCOMPARE(next.size(), 1);

        // A 60 s silent recording starts playing by itself: Skip forward is enabled and Play is
        // disabled while it runs.
        QVERIFY(player->setRecording(silenceThenLoud(dir, "long.au", 60, 0)));
        auto *play = player->findChild<QToolButton *>("btnAudioPlay");
        auto *skipForward = player->findChild<QToolButton *>("btnSkipForward");
        QTRY_VERIFY(skipForward->isEnabled() && !play->isEnabled());
        QTest::keyClick(table, Qt::Key_Space);
        QTRY_VERIFY(play->isEnabled()); // paused
        // position() counts 16000 per second of audio here, so five seconds is 80000.
        const qint64 second = 16000;
        const qint64 start = player->position();
        QTest::qWait(300);
        QCOMPARE(player->position(), start); // the pause holds
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            qint64 expected;
        } moves[] = {
            { Qt::Key_Right, Qt::NoModifier, start + 5 * second },
            { Qt::Key_Right, Qt::ShiftModifier, start + 35 * second },
            { Qt::Key_Left, Qt::NoModifier, start + 30 * second },
            { Qt::Key_Left, Qt::ShiftModifier, start },
            { Qt::Key_End, Qt::NoModifier, 60 * second },
            { Qt::Key_Home, Qt::NoModifier, 0 },
            { Qt::Key_Left, Qt::NoModifier, 0 }, // held to the start
        };
        for (const auto &move : moves) {
            QTest::keyClick(table, move.key, move.modifiers);
            QCOMPARE(player->position(), move.expected);
        }
        // The button moves the same 5 s as the Right key, here from 0.
        skipForward->click();
        QCOMPARE(player->position(), 5 * second);
        QTest::keyClick(table, Qt::Key_M);
        QVERIFY(player->isMuted());
        QTest::keyClick(table, Qt::Key_M);
        QVERIFY(!player->isMuted());
        // Speed steps, held to the ends of the list; a pause and the position stay.
        auto *speed = player->findChild<QComboBox *>("cmbSpeed");
        // One step up from 100 is 125. Eight steps down stop at 50, the bottom of the list. From
        // 50, two steps up reach 100 again, so the list holds one speed between them. The paused
        // position does not change through any of this.
        QTest::keyClick(table, ']');
        QCOMPARE(player->speedPercent(), 125);
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(table, '[');
        QCOMPARE(player->speedPercent(), 50);
        QCOMPARE(speed->currentText(), QStringLiteral("0.5×"));
        QTest::keyClick(table, ']');
        QTest::keyClick(table, ']');
        QCOMPARE(player->speedPercent(), 100);
        QCOMPARE(player->position(), 5 * second);

        // Typing in a text field, and Space on a check box, stay theirs.
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // The line edit keeps every character and uses the arrow keys itself. After End,
        // Shift+Left selects only the final "m".
        QTest::keyClicks(field, QStringLiteral("m[ ]m"));
        for (Qt::Key key : { Qt::Key_Left, Qt::Key_Home, Qt::Key_Right, Qt::Key_End })
            QTest::keyClick(field, key);
        QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(field->text(), QStringLiteral("m[ ]m"));
        QCOMPARE(field->selectedText(), QStringLiteral("m"));
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(box->isChecked());
        QVERIFY(!player->isMuted());
        QCOMPARE(player->speedPercent(), 100);
        QCOMPARE(player->position(), 5 * second);
        // The wait shows that Space on the check box did not resume playback.
        QTest::qWait(300);
        QVERIFY(play->isEnabled()); // still paused

        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        // Back on the table, Space resumes playback from the paused 5 s.
        QTest::keyClick(table, Qt::Key_Space);
        QTRY_VERIFY(player->position() > 5 * second);
    }

    void savedSettingsAndDeviceChoice()
    {
        Settings::Playback::saveVolume(40);
        AuPlayerWidget player;
        player.applySavedSettings();
        // The saved 40 percent becomes a volume of 0.4.
        QCOMPARE(player.volume(), 0.4f);
        // The speed: the saved one, the nearest step to a stray value, and
        // every choice kept.
        const std::pair<int, int> speeds[] = { { 150, 150 }, { 130, 125 }, { 10, 50 }, { 900, 200 } };
        for (const auto &[saved, shown] : speeds) {
            Settings::Playback::saveSpeedPercent(saved);
            AuPlayerWidget fresh;
            QCOMPARE(fresh.speedPercent(), 100);
            fresh.applySavedSettings();
            QCOMPARE(fresh.speedPercent(), shown);
            QCOMPARE(Settings::Playback::readSpeedPercent(), shown);
        }
        // Choosing the first speed saves it at once as 50.
        player.findChild<QComboBox *>("cmbSpeed")->setCurrentIndex(0);
        QCOMPARE(Settings::Playback::readSpeedPercent(), 50);
        player.chooseAudioDevice(QAudioDevice()); // refused, yet remembered
        // After choosing a null QAudioDevice, the stored device name is empty.
        QCOMPARE(Settings::Preferences::readAudioDeviceName(), QString());
    }

    void devicesDialogListsOutputsAndHandsOverTheClickedOne()
    {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        QList<QAudioDevice> chosen;
        dlgAudioDevices dialog([&](const QAudioDevice &d) { chosen << d; }, QMediaDevices::defaultAudioOutput());
        auto *list = dialog.findChild<QListWidget *>("lstDevices");
        // The row count is compared before the skip, so with no outputs the list must also be
        // empty.
        QCOMPARE(list->count(), outputs.size());
        if (outputs.isEmpty())
            QSKIP("no audio server (scripts/test.sh starts one)");
        // Each row shows the device description, a space, then its id. A row is already selected
        // when the dialog opens.
        QCOMPARE(list->item(0)->text(), outputs[0].description() + ' ' + QString::fromUtf8(outputs[0].id()));
        QVERIFY(!list->selectedItems().isEmpty());
        // The signal is emitted directly to stand in for a click. The callback must get exactly
        // that device, once.
        list->itemClicked(list->item(0));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0], outputs[0]);
    }

    void playsToTheEndOnceAndStopDropsTheRecording()
    {
        // With no output device, the position label shows the reason instead of a time, and
        // nothing else can be checked.
        if (QMediaDevices::audioOutputs().isEmpty()) {
            AuPlayerWidget player;
            testsupport::TempDir dir;
            player.setRecording(silenceThenLoud(dir, "a.au", 0, 1));
            QCOMPARE(player.findChild<QLabel *>("lblAudioPosition")->text(), QStringLiteral("No audio output device"));
            QSKIP("no audio server: only the status was checked");
        }
        testsupport::TempDir dir;
        AuPlayerWidget player;
        QSignalSpy finished(&player, &AuPlayerWidget::finished);
        QSignalSpy stopped(&player, &AuPlayerWidget::stopped);
        // The 1 s loud recording starts at 08:30:00 (set by silenceThenLoud), so the label shows
        // the total length followed by that clock time.
        player.setRecording(silenceThenLoud(dir, "a.au", 0, 1));
        auto *label = player.findChild<QLabel *>("lblAudioPosition");
        // The clock time follows the position, which may already have passed a
        // second on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(" / 00:00:01 (08:30:0"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        // The wait shows that finished does not fire again, so playback did not loop; reaching the
        // end is not a stop.
        QTest::qWait(600);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(stopped.size(), 0);

        player.setRecording(silenceThenLoud(dir, "b.au", 2, 0));
        QTest::qWait(300);
        // Stop emits stopped and drops the recording. Even after the wait, the 2 s recording never
        // reports finished.
        player.findChild<QToolButton *>("btnAudioStop")->click();
        QCOMPARE(stopped.size(), 1);
        QVERIFY(!player.recording());
        QTest::qWait(500);
        QCOMPARE(finished.size(), 1);
    }
};

// QTEST_MAIN creates the application. The moc include is required because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(tst_AuPlayerWidget)
#include "tst_AuPlayerWidget.moc"
