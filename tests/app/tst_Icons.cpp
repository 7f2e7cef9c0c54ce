/*
 * Checks that each bundled resource image loads with its expected square side: 256 for the app
 * icon, 16 for the check marks and side images, and 24 for the audio and action icons. It also
 * checks that the loading animation has 12 frames, loops without end and keeps advancing once
 * started.
 */
#include <QDirIterator>
#include <QImage>
#include <QMovie>
#include <QSignalSpy>
#include <QTest>

class tst_Icons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyNamedPictureLoads_data();
    void everyNamedPictureLoads();
    void loadingAnimationPlays();
};

void tst_Icons::everyNamedPictureLoads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::newRow("app") << ":/icons/app.png" << 256;
    for (const char *name : {"chk_on", "chk_off", "audio/side_empty", "audio/side_playing"})
        QTest::newRow(name) << QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)) << 16;
    // Adds seven rows, numbered audio images 0 through 6, each tagged with its number.
    for (int n = 0; n <= 6; ++n)
        QTest::addRow("audio/%d", n) << QStringLiteral(":/icons/audio/%1.png").arg(n) << 24;
    QTest::newRow("audio-devices") << ":/icons/audio-devices.png" << 24;
    for (const char *name : {"choose-folder", "file-mode", "begin-scan", "stop-scan", "analyze", "transcribe",
             "signature", "sound-editor", "explore", "append", "copy", "email", "export", "preferences",
             "full-screen"})
        QTest::newRow(name) << QStringLiteral(":/icons/actions/%1.png").arg(QLatin1String(name)) << 24;
}

void tst_Icons::everyNamedPictureLoads()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    // QImage reads the ":/" path from the compiled-in resources. It is null when the entry is
    // missing or cannot be decoded, and the failure message then names the path.
    const QImage image(name);
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), QSize(size, size));
}

void tst_Icons::loadingAnimationPlays()
{
    QMovie movie(QStringLiteral(":/icons/loading.gif"));
    QVERIFY(movie.isValid());
    QCOMPARE(movie.frameCount(), 12);
    // A loop count of -1 means the animation repeats forever.
    QCOMPARE(movie.loopCount(), -1);
    QSignalSpy frames(&movie, &QMovie::frameChanged);
    movie.start();
    QTRY_VERIFY(frames.count() > 12); // around the circle and on
    QCOMPARE(movie.currentImage().size(), QSize(24, 24));
}

QTEST_MAIN(tst_Icons)
#include "tst_Icons.moc"
