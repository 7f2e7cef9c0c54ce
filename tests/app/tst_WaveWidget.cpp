/*
 * Tests WaveWidget at a fixed size of 600 by 64, mostly with recordings made by silenceThenLoud,
 * whose two counts are seconds of silence and then seconds of loud sound (4 and 4 make 64000
 * samples). Most checks compare single pixels of waveform(), detail() or grab() against the
 * entries of colors(). Rendering finishes after the call that starts it, so pixel checks use QTRY
 * to poll. Each test builds its own TempDir and widget. initTestCase and cleanupTestCase switch
 * the stored settings to a test set and drop it again.
 */
#include "OccupiedGlobalPool.h"
#include "PlayerTestRecordings.h"
#include "WaveWidget.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWheelEvent>

#include <fstream>
#include <QTest>

class tst_WaveWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useTestSettings("tst_WaveWidget"); }
    void cleanupTestCase() { dropTestSettings(); }

    void renderedExtremesFollowTheSamples()
    {
        testsupport::TempDir dir;
        WaveWidget wave;
        wave.resize(600, 64);
        wave.setRecording(silenceThenLoud(dir, "a.au", 1, 1));
        // The Waveform colour is used only for the final pass; the Preview colour checked below
        // comes from an earlier pass.
        const QColor final = wave.colors()[WaveColors::Waveform];
        const int w = wave.waveform().width();
        const int middle = wave.waveform().height() / 2;
        // The final pass reaches the right edge once the whole file is read.
        QTRY_COMPARE(wave.waveform().toImage().pixelColor(w - 20, middle - 2), final);
        const QImage image = wave.waveform().toImage();
        // The peak of 32124 is drawn at 1/1.1 of the half height: a middle of 32 gives int(29.09)
        // = 29 pixels above the axis.
        const int loud = int(middle * 32124 / (32124 * 1.1));
        QCOMPARE(image.pixelColor(w - 20, middle - loud), final);
        // One pixel higher must not be the waveform colour, so the peak reaches exactly this row.
        QVERIFY(image.pixelColor(w - 20, middle - loud - 1) != final);
        // The silent half shows the axis only.
        QVERIFY(image.pixelColor(20, middle - 1) != final);
        QVERIFY(image.pixelColor(20, middle - 1) != wave.colors()[WaveColors::Preview]);
    }

    void partsOfAnAbandonedRenderingAreDropped()
    {
        testsupport::TempDir dir;
        WaveWidget wave;
        wave.resize(600, 64);
        wave.setRecording(silenceThenLoud(dir, "a.au", 0, 1));
        // b.au holds one silent second and no loud part, so the waveform colour must not appear
        // anywhere in its picture.
        wave.setRecording(silenceThenLoud(dir, "b.au", 1, 0)); // replaces the first at once
        QImage stale(11, 64, QImage::Format_ARGB32_Premultiplied);
        stale.fill(Qt::magenta);
        // A magenta part tagged with a render id that the second setRecording has superseded;
        // after waiting, it must not show in the picture.
        wave.partRendered(0, stale, 0); // an old render id
        QTest::qWait(300);
        const QImage image = wave.waveform().toImage();
        // Every seventh column is sampled at two rows: no magenta from the stale part and no loud
        // samples from a.au.
        for (int x = 0; x < image.width(); x += 7)
            QVERIFY2(image.pixelColor(x, 2) != QColor(Qt::magenta) && image.pixelColor(x, 10) != wave.colors()[WaveColors::Waveform],
                "a part of the first recording reached the second's picture");
    }

    void renderingDoesNotWaitForTheGlobalPool()
    {
        testsupport::TempDir dir;
        // While pool is alive, released() stays false; checking it after the replacement and after
        // the drawing shows that neither had to wait for the pool.
        OccupiedGlobalPool pool;
        WaveWidget wave;
        wave.resize(600, 64);
        wave.setRecording(silenceThenLoud(dir, "a.au", 0, 1));
        // Replacing a rendering never waits for a job that has no thread.
        wave.setRecording(silenceThenLoud(dir, "b.au", 0, 1));
        QVERIFY2(!pool.released(), "the user-interface thread waited for the global pool");
        const int w = wave.waveform().width();
        const int middle = wave.waveform().height() / 2;
        // Allows ten seconds, because the drawing here is not helped by the global pool.
        QTRY_COMPARE_WITH_TIMEOUT(wave.waveform().toImage().pixelColor(w - 20, middle - 2), wave.colors()[WaveColors::Waveform], 10000);
        QVERIFY2(!pool.released(), "the waveform was drawn only after the long task had ended");
    }

    void markerFollowsThePosition()
    {
        testsupport::TempDir dir;
        WaveWidget wave;
        wave.resize(600, 64);
        wave.setRecording(silenceThenLoud(dir, "a.au", 2, 0));
        wave.setTotal(32000);
        QTest::qWait(200);
        for (const int position : { 8000, 24000 }) {
            wave.setPosition(position);
            const QImage shot = wave.grab().toImage();
            // With a total of 32000 over 600 pixels, 8000 lands at x = 150 and 24000 at x = 450.
            const int x = int(double(position) / 32000 * 600);
            QCOMPARE(shot.pixelColor(x, 50), wave.colors()[WaveColors::PositionMarker]);
            // 20 pixels to the right the marker colour must be absent, so the marker is a narrow
            // line.
            QVERIFY(shot.pixelColor(x + 20, 50) != wave.colors()[WaveColors::PositionMarker]);
        }
    }

    void pressAndDragSeek()
    {
        WaveWidget wave;
        wave.resize(600, 64);
        // A total of 1000 over 600 pixels: x = 300 seeks to 500, x = 450 to 750.
        wave.setTotal(1000);
        QSignalSpy moved(&wave, &WaveWidget::sliderMoved);
        QTest::mousePress(&wave, Qt::LeftButton, {}, QPoint(300, 30));
        QTest::mouseMove(&wave, QPoint(450, 30));
        QTest::mouseRelease(&wave, Qt::LeftButton, {}, QPoint(450, 30));
        QTest::mouseMove(&wave, QPoint(100, 30)); // no button held: no seek
        // Only the press and the drag emit: the release and the move with no button held add
        // nothing.
        QCOMPARE(moved.size(), 2);
        QCOMPARE(moved[0][0].toInt(), 500);
        QCOMPARE(moved[1][0].toInt(), 750);
    }

    void withoutRecordingOnlyTheBlackPicture()
    {
        WaveWidget wave;
        wave.resize(600, 64);
        wave.setTotal(1000);
        wave.setPosition(500);
        // Setting no recording after a total and position must still suppress the strip and the
        // marker.
        wave.setRecording(nullptr);
        const QImage shot = wave.grab().toImage();
        // No time strip and no marker over the strip's line or the picture.
        QVERIFY(shot.pixelColor(300, 2) != wave.colors()[WaveColors::TimelineBack]);
        QVERIFY(shot.pixelColor(300, 2) != wave.colors()[WaveColors::PositionMarker]);
        QCOMPARE(shot.pixelColor(300, 50), QColor(Qt::black));
    }

    void timeScaleOfThirtySeconds()
    {
        testsupport::TempDir dir;
        WaveWidget wave;
        wave.resize(600, 64);
        wave.setRecording(silenceThenLoud(dir, "a.au", 30, 0));
        const QImage shot = wave.grab().toImage();
        // The time strip is one font height tall, and the ticks start right below it.
        const int strip = wave.fontMetrics().height();
        const QColor ticks = wave.colors()[WaveColors::Ticks];
        // Whole seconds are 20 pixels apart and drawn; tenths (2 px) are not.
        QCOMPARE(shot.pixelColor(20, strip + 1), ticks);
        QVERIFY(shot.pixelColor(22, strip + 1) != ticks);
        // The 15-second tick is the longest: four levels deep.
        const int longest = 64 / 15 + 3 * (64 / 30);
        QCOMPARE(shot.pixelColor(300, strip + longest - 1), ticks);
        QVERIFY(shot.pixelColor(20, strip + longest - 1) != ticks);
    }

    void wheelAndKeysZoomAroundThePointerAndZeroShowsTheWholeCall()
    {
        testsupport::TempDir dir;
        WaveWidget wave;
        wave.resize(600, 64);
        wave.setRecording(silenceThenLoud(dir, "a.au", 4, 4)); // 64000 samples
        // The total is twice the sample count, so positions here are in units half a sample long.
        wave.setTotal(128000);
        const WaveZoom &zoom = wave.zoom();
        // The pointer rests where silence turns loud: that moment stays under it.
        QTest::mouseMove(&wave, QPoint(300, 30));
        // A single wheel notch of 120 upward at x = 300.
        QWheelEvent notch(QPointF(300, 30), wave.mapToGlobal(QPointF(300, 30)), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&wave, &notch);
        QVERIFY(!zoom.isWhole());
        // One notch shows 64000/1.5 samples, while Plus halves that span again; sample 32000,
        // where the loud part begins, stays at x = 300.
        QCOMPARE(zoom.span(), 64000 / 1.5);
        QCOMPARE(zoom.xOf(32000, 600), 300.0);
        QTest::keyClick(&wave, Qt::Key_Plus);
        QCOMPARE(zoom.span(), 64000 / 3.0);
        QCOMPARE(zoom.xOf(32000, 600), 300.0);
        QTest::keyClick(&wave, Qt::Key_Minus);
        QCOMPARE(zoom.span(), 64000 / 1.5);

        // The zoomed view is drawn at the widget's width: silence on the
        // left, the loud half on the right.
        const QColor final = wave.colors()[WaveColors::Waveform];
        const int middle = wave.detail().height() / 2;
        QTRY_COMPARE(wave.detail().toImage().pixelColor(550, middle - 2), final);
        QVERIFY(wave.detail().toImage().pixelColor(50, middle - 2) != final);

        // A press seeks to the moment under the pointer in the zoomed view.
        QSignalSpy moved(&wave, &WaveWidget::sliderMoved);
        QTest::mousePress(&wave, Qt::LeftButton, {}, QPoint(300, 30));
        QCOMPARE(moved.size(), 1);
        // In the zoomed view, x = 300 is sample 32000, which is 64000 in total units.
        QCOMPARE(moved[0][0].toInt(), 64000);

        // The playing marker leaving the view turns the page.
        wave.setPosition(64000);
        const double before = zoom.first();
        // Twice the view's last sample, plus 2, is a position just past the right edge, which must
        // move first forward.
        wave.setPosition(int(2 * (zoom.first() + zoom.span()) + 2));
        QVERIFY(zoom.first() > before);

        QTest::keyClick(&wave, Qt::Key_0);
        QVERIFY(zoom.isWhole());
        // After Key_0 the whole recording is shown again, and its middle sample is back at the
        // middle of the widget.
        QCOMPARE(zoom.xOf(32000, 600), 300.0);
    }

    void liveRecordingIsRedrawnAsItGrows()
    {
        testsupport::TempDir dir;
        const auto path = dir / "live.au";
        // A header with the size word 0xFFFFFFFF followed by 8000 audio bytes, which the check
        // below expects to be drawn without the loud colour.
        testsupport::XavFixture().sizeWord(0xFFFFFFFFu).audio(std::vector<std::uint8_t>(8000, 0xFF)).writeTo(path);
        auto info = std::make_shared<RecordingInfo>();
        info->path = QString::fromStdString(path.string());
        info->length = 1;
        // inProgress and setLive mark the file as still growing, so the widget re-reads it when
        // setTotal grows.
        info->inProgress = true;
        WaveWidget wave;
        wave.resize(600, 64);
        wave.setRecording(info);
        wave.setLive(true);
        // 16000 total units match the 8000 samples written so far.
        wave.setTotal(16000);
        const QColor final = wave.colors()[WaveColors::Waveform];
        const int w = wave.waveform().width();
        const int middle = wave.waveform().height() / 2;
        // Waits until something other than the background has been drawn, so the silent second is
        // known to be rendered.
        QTRY_VERIFY(wave.waveform().toImage().pixelColor(w - 20, middle) != wave.colors()[WaveColors::Background]);
        QVERIFY2(wave.waveform().toImage().pixelColor(w - 20, middle - 2) != final, "one silent second");

        // The logger writes three loud seconds.
        {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            for (int i = 0; i < 3 * 8000; ++i)
                out.put(char(i % 2 ? 0x80 : 0x00));
        }
        // 64000 total units cover the 32000 samples now in the file, which triggers the redraw.
        wave.setTotal(64000);
        QTRY_COMPARE(wave.waveform().toImage().pixelColor(w - 20, middle - 2), final);
        // The first, silent second stays at the left end after the redraw.
        QVERIFY(wave.waveform().toImage().pixelColor(20, middle - 2) != final);
    }

    void wheelWithoutRecordingChangesNothing()
    {
        WaveWidget wave;
        wave.resize(600, 64);
        wave.setTotal(1000);
        QWheelEvent notch(QPointF(300, 30), wave.mapToGlobal(QPointF(300, 30)), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&wave, &notch);
        // With no recording, a wheel notch leaves the whole view in place.
        QVERIFY(wave.zoom().isWhole());
    }
};

// Creates the application and runs every private slot as a test, with initTestCase first and
// cleanupTestCase last.
QTEST_MAIN(tst_WaveWidget)
#include "tst_WaveWidget.moc"
