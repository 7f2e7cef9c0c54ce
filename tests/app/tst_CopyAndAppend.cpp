#include "ConcatenateRecordingsOperation.h"
#include "CopyRecordingsOperation.h"
#include "ModalDriver.h"
#include "ProgramSettings.h"
#include "RunRecordingsOperation.h"
#include "dlgAppendAndTimestampSettings.h"
#include "dlgCopyAndTimestampSettings.h"
#include "stockClips.h"
#include "xavRecording.h"

#include "AudioReference.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include <QDir>

#include <csignal>
#include <filesystem>

#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

/// Serves every message box: remembers its text and presses `button`.
struct boxAnswerer {
    QStringList texts;
    QMessageBox::StandardButton button = QMessageBox::Ok;
    std::unique_ptr<ModalDriver> driver;

    explicit boxAnswerer(QMessageBox::StandardButton first = QMessageBox::Ok)
        : button(first)
    {
        driver = std::make_unique<ModalDriver>([this](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->isVisible())
                return;
            texts << box->windowTitle() + QLatin1Char('|') + box->text();
            QAbstractButton *target = box->button(box->button(button) ? button : QMessageBox::Ok);
            // After the first answer, plain boxes are just closed.
            button = QMessageBox::Ok;
            target->click();
        });
    }
};

template <typename T>
T *child(QWidget &parent, const char *name)
{
    return parent.findChild<T *>(QLatin1String(name));
}

} // namespace

class tst_CopyAndAppend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void appendRunsInStartOrder_data();
    void appendRunsInStartOrder();
    void appendReportsAMissingClip();
    void otherFailuresSayWhatFailed();
    void copyAsksBeforeOverwriting_data();
    void copyAsksBeforeOverwriting();
    void emptyListFails();
    void appendDialogReadsAndWritesItsSettings();
    void appendDialogRefusesAnEmptyOutput();
    void copyDialogReadsAndWritesItsSettings();

private:
    std::vector<RecordingInfoPtr> records() const;
    QString path(const char *name) const { return QString::fromStdString((m_dir->path() / name).string()); }

    std::unique_ptr<testsupport::TempDir> m_dir;
    TimestampAudio m_audio;
};

void tst_CopyAndAppend::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_CopyAndAppend::init()
{
    QFile::remove(Settings::settingsFilePath());
    m_dir = std::make_unique<testsupport::TempDir>();
    testsupport::writeFakeStockClips(m_dir->path() / "clips", stockClips::all());
    testsupport::XavFixture().plain().audio(testsupport::fakeClipAudio("org")).writeTo(m_dir->path() / "org.au");
    m_audio = {path("clips"), QString()};
    // Chosen in the table's order 10:05, 09:00, 09:30, 11:00.
    int i = 0;
    for (const char *time : {"100500", "090000", "093000", "110000"}) {
        testsupport::XavFixture()
            .value("DATE", "20210305")
            .value("TIME", time)
            .value("CHANNEL", "Line1")
            .audio(testsupport::audioPattern(300, unsigned(++i)))
            .writeTo(m_dir->path() / (std::string(time) + ".au"));
    }
}

std::vector<RecordingInfoPtr> tst_CopyAndAppend::records() const
{
    std::vector<RecordingInfoPtr> list;
    for (const char *time : {"100500", "090000", "093000", "110000"}) {
        const std::string p = (m_dir->path() / (std::string(time) + ".au")).string();
        xavRecording recording(p);
        list.push_back(std::make_shared<const RecordingInfo>(p, recording, Never));
    }
    return list;
}

void tst_CopyAndAppend::appendRunsInStartOrder_data()
{
    QTest::addColumn<bool>("equalize");
    QTest::addColumn<bool>("organization");
    QTest::addColumn<int>("progress");
    QTest::newRow("plain") << false << false << 8;
    QTest::newRow("equalizing") << true << false << 8;
    // The announcement is reported as one more appending step.
    QTest::newRow("organization") << false << true << 10;
    QTest::newRow("organizationEqualizing") << true << true << 9;
}

void tst_CopyAndAppend::appendRunsInStartOrder()
{
    QFETCH(bool, equalize);
    QFETCH(bool, organization);
    QFETCH(int, progress);
    if (organization)
        m_audio.organizationFile = path("org.au");
    boxAnswerer boxes;
    AppendSettings settings {path("all.au"), equalize, false, 1, 1};
    auto operation = std::make_shared<ConcatenateRecordingsOperation>(records(), settings, m_audio);
    QCOMPARE(operation->progressMaximum(), 8);

    QVERIFY(runRecordingsOperation(nullptr, operation));

    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(operation->progressValue(), progress);
    xavRecording out(path("all.au").toStdString());
    QCOMPARE(QString::fromStdString(out.user.notes.get()),
        QStringLiteral("2021/03/05 09:00:00\r\n\r\n2021/03/05 09:30:00\r\n\r\n"
                       "2021/03/05 10:05:00\r\n\r\n2021/03/05 11:00:00\r\n\r\n"));
    QVERIFY(operation->statusText().startsWith(QStringLiteral("Appending ")));
    QVERIFY(operation->statusText().endsWith(QStringLiteral("110000.au...")));
}

void tst_CopyAndAppend::appendReportsAMissingClip()
{
    const QString clip = path("clips") + QStringLiteral("/2000_.au");
    QFile::remove(clip);
    boxAnswerer boxes;
    AppendSettings settings {path("all.au"), false, false, 1, 0};
    QVERIFY(!runRecordingsOperation(
        nullptr, std::make_shared<ConcatenateRecordingsOperation>(records(), settings, m_audio)));
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Error|Failed to perform operation.\n\nFile not found:\n") + clip});
    QVERIFY(!QFile::exists(path("all.au")));
    QVERIFY(!QFile::exists(path("all.au~xav")));
}

void tst_CopyAndAppend::otherFailuresSayWhatFailed()
{
    const QString failed = QStringLiteral("Error|Failed to perform operation.\n\n");
    const QString appendFailed
        = failed + QStringLiteral("Can't append the recordings into\n") + path("all.au");
    const QString badClip = path("clips")
        + QStringLiteral(
            "/2000_.au: Sun .au, 16-bit linear PCM, 44100 Hz, 1 channel; announcements and stock "
            "clips must be 8000 Hz mono, µ-law or 16-bit linear PCM");
    AppendSettings append {path("all.au"), false, false, 1, 0};
    const auto appendFails = [&] {
        return !runRecordingsOperation(
            nullptr, std::make_shared<ConcatenateRecordingsOperation>(records(), append, m_audio));
    };
    {
        // A full disk, as a file size limit shows it.
        struct rlimit before {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        struct rlimit small = before;
        small.rlim_cur = 16384 + 600;
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        boxAnswerer boxes;
        const bool refused = appendFails();
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(refused);
        QCOMPARE(boxes.texts,
            QStringList {appendFailed + QStringLiteral("\n\n") + path("all.au~xav")
                + QStringLiteral(": File write failed: File too large")});
    }
    // A clip that sox wrote at another rate.
    testsupport::XavFixture().plain().sampleEncoding(3).sampleRate(44100).audio(40, 0).writeTo(
        m_dir->path() / "clips" / "2000_.au");
    {
        boxAnswerer boxes;
        QVERIFY(appendFails());
        QCOMPARE(boxes.texts, QStringList {appendFailed + QStringLiteral("\n\n") + badClip});
        QVERIFY(!QFile::exists(path("all.au")));
    }
    {
        boxAnswerer boxes;
        CopySettings copy {path("out"), true, false};
        QVERIFY(QDir().mkpath(path("out")));
        QVERIFY(!runRecordingsOperation(
            nullptr, std::make_shared<CopyRecordingsOperation>(records(), copy, m_audio)));
        QVERIFY(!boxes.texts.isEmpty());
        const QString &text = boxes.texts.last();
        QVERIFY2(
            text.startsWith(failed + QStringLiteral("Can't copy\n") + records()[3]->path), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\n\n") + badClip), qPrintable(text));
    }
}

void tst_CopyAndAppend::copyAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("overwritten");
    QTest::newRow("yes") << int(QMessageBox::Yes) << QString() << true;
    QTest::newRow("noToAll") << int(QMessageBox::NoToAll) << QString() << false;
    QTest::newRow("abort") << int(QMessageBox::Abort) << QStringLiteral("Aborted by user") << false;
}

void tst_CopyAndAppend::copyAsksBeforeOverwriting()
{
    QFETCH(int, answer);
    QFETCH(QString, error);
    QFETCH(bool, overwritten);
    fs::create_directory(m_dir->path() / "out");
    const QString planted = path("out") + QStringLiteral("/090000_20210305_Line1.au");
    testsupport::XavFixture().audio(300, 0x42).writeTo(planted.toStdString());
    const auto before = testsupport::readFileBytes(planted.toStdString());
    boxAnswerer boxes {QMessageBox::StandardButton(answer)};
    auto operation = std::make_shared<CopyRecordingsOperation>(records(), CopySettings {path("out"), false, false}, m_audio);

    QCOMPARE(runRecordingsOperation(nullptr, operation), error.isEmpty());

    QVERIFY(!boxes.texts.isEmpty());
    QCOMPARE(boxes.texts.first(), QStringLiteral("File already exists|") + planted + " already exists.\n\nOverwrite?");
    if (!error.isEmpty())
        QCOMPARE(boxes.texts.last(), QStringLiteral("Error|Failed to perform operation.\n\n") + error);
    QCOMPARE(testsupport::readFileBytes(planted.toStdString()) != before, overwritten);
    // The recording before the question was copied in any case.
    QVERIFY(QFile::exists(path("out") + QStringLiteral("/100500_20210305_Line1.au")));
}

void tst_CopyAndAppend::emptyListFails()
{
    boxAnswerer boxes;
    QVERIFY(!runRecordingsOperation(nullptr, std::make_shared<CopyRecordingsOperation>(
        std::vector<RecordingInfoPtr> {}, CopySettings {path("out"), false, false}, m_audio)));
    QVERIFY(!runRecordingsOperation(nullptr, std::make_shared<ConcatenateRecordingsOperation>(
        std::vector<RecordingInfoPtr> {}, AppendSettings {path("all.au")}, m_audio)));
    const QString text
        = QStringLiteral("Error|Failed to perform operation.\n\nYou need to select one or more recordings to proceed.");
    QCOMPARE(boxes.texts, (QStringList {text, text}));
}

void tst_CopyAndAppend::appendDialogReadsAndWritesItsSettings()
{
    Settings::Append::saveCallsToTimestamp(QStringLiteral("bogus"));
    Settings::Append::saveAddEndOfRecordingTo(QStringLiteral("last"));
    Settings::Append::saveEqualizeVolume(true);
    Settings::Append::saveOpenDestination(false);
    dlgAppendAndTimestampSettings dialog;
    for (const char *name : {"radTimestampNone", "radTimestampFirst", "radTimestampAll"})
        QVERIFY(!child<QRadioButton>(dialog, name)->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "radEndOfLast")->isChecked());
    QVERIFY(!dialog.openDestination());
    child<QLineEdit>(dialog, "linOutputFile")->setText(path("all.au"));
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const AppendSettings s = dialog.settings();
    QCOMPARE(s.callsToTimestamp, 0);
    QCOMPARE(s.endOfRecordingTo, 1);
    QVERIFY(s.equalizeVolume);
    QCOMPARE(Settings::Append::readCallsToTimestamp(), QStringLiteral("none"));
    QCOMPARE(Settings::Append::readOutputFile(), path("all.au"));
}

void tst_CopyAndAppend::appendDialogRefusesAnEmptyOutput()
{
    dlgAppendAndTimestampSettings dialog;
    dialog.show();
    child<QLineEdit>(dialog, "linOutputFile")->clear();
    boxAnswerer boxes;
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Error|You must specify a correct output file name.")});
    QVERIFY(dialog.isVisible());
}

void tst_CopyAndAppend::copyDialogReadsAndWritesItsSettings()
{
    Settings::Copy::saveOutputFile(QStringLiteral("/srv/out"));
    Settings::Copy::saveConvertToWav(true);
    dlgCopyAndTimestampSettings dialog;
    QCOMPARE(dialog.settings().destinationFolder, QStringLiteral("/srv/out"));
    QVERIFY(dialog.settings().convertToWav);
    QVERIFY(!dialog.settings().addTimestamps);
    QVERIFY(dialog.openDestination());
    child<QCheckBox>(dialog, "chkAddTimestamps")->setChecked(true);
    child<QCheckBox>(dialog, "chkOpenDestination")->setChecked(false);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(Settings::Copy::readAddTimestamps());
    QVERIFY(!Settings::Copy::readOpenDestination());
}

QTEST_MAIN(tst_CopyAndAppend)
#include "tst_CopyAndAppend.moc"
