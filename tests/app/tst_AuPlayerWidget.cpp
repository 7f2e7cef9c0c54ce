#include "AuPlayerWidget.h"
#include "PlayerTestRecordings.h"
#include "ProgramSettings.h"
#include "dlgAudioDevices.h"

#include <QLabel>
#include <QListWidget>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

class tst_AuPlayerWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useTestSettings("tst_AuPlayerWidget"); }
    void cleanupTestCase() { dropTestSettings(); }

    void durationFormat_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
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
        player.setNavigationEnabled(true, false, true, true, true);
        for (const char *name : { "btnAudioFirst", "btnAudioPrev", "btnAudioNext", "btnAudioLast" })
            player.findChild<QToolButton *>(name)->click();
        QCOMPARE(first.size(), 1);
        QCOMPARE(prev.size(), 0); // disabled
        QCOMPARE(next.size(), 1);
        QCOMPARE(last.size(), 1);
        player.setNavigationVisible(false);
        QVERIFY(player.findChild<QToolButton *>("btnAudioFirst")->isHidden());
    }

    void volumeSlider()
    {
        AuPlayerWidget player;
        QCOMPARE(player.volume(), 0.75f);
        QSignalSpy changed(&player, &AuPlayerWidget::volumeChanged);
        player.findChild<QSlider *>("sliVolume")->setValue(50);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toFloat(), 0.5f);
        player.setVolume(2.0f);
        QCOMPARE(player.findChild<QSlider *>("sliVolume")->value(), 100);
    }

    void savedSettingsAndDeviceChoice()
    {
        Settings::Playback::saveVolume(40);
        AuPlayerWidget player;
        player.applySavedSettings();
        QCOMPARE(player.volume(), 0.4f);
        player.chooseAudioDevice(QAudioDevice()); // refused, yet remembered
        QCOMPARE(Settings::Preferences::readAudioDeviceName(), QString());
    }

    void devicesDialogListsOutputsAndHandsOverTheClickedOne()
    {
        const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
        QList<QAudioDevice> chosen;
        dlgAudioDevices dialog([&](const QAudioDevice &d) { chosen << d; }, QMediaDevices::defaultAudioOutput());
        auto *list = dialog.findChild<QListWidget *>("lstDevices");
        QCOMPARE(list->count(), outputs.size());
        if (outputs.isEmpty())
            QSKIP("no audio server (scripts/test.sh starts one)");
        QCOMPARE(list->item(0)->text(), outputs[0].description() + ' ' + QString::fromUtf8(outputs[0].id()));
        QVERIFY(!list->selectedItems().isEmpty());
        list->itemClicked(list->item(0));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0], outputs[0]);
    }

    void playsToTheEndOnceAndStopDropsTheRecording()
    {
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
        player.setRecording(silenceThenLoud(dir, "a.au", 0, 1));
        auto *label = player.findChild<QLabel *>("lblAudioPosition");
        // The clock time follows the position, which may already have passed a
        // second on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(label->text().contains(" / 00:00:01 (08:30:0"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
        QTest::qWait(600);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(stopped.size(), 0);

        player.setRecording(silenceThenLoud(dir, "b.au", 2, 0));
        QTest::qWait(300);
        player.findChild<QToolButton *>("btnAudioStop")->click();
        QCOMPARE(stopped.size(), 1);
        QVERIFY(!player.recording());
        QTest::qWait(500);
        QCOMPARE(finished.size(), 1);
    }
};

QTEST_MAIN(tst_AuPlayerWidget)
#include "tst_AuPlayerWidget.moc"
