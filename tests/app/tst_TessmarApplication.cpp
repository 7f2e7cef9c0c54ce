#include "ModalDriver.h"
#include "TessmarApplication.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

/// Fails on every tick of its timer, as an audio output's pull from a file
/// that cannot be read would, and on every command posted to it.
class Failing : public QObject {
public:
    static constexpr QEvent::Type kCommand = QEvent::User;
    int failures = 0;

    bool event(QEvent *e) override
    {
        if (e->type() != kCommand)
            return QObject::event(e);
        ++failures;
        throw std::runtime_error("Can't update the recording");
    }

protected:
    void timerEvent(QTimerEvent *) override
    {
        ++failures;
        throw std::runtime_error("File open failed");
    }
};

} // namespace

class tst_TessmarApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorThatKeepsComingBackIsShownOnce()
    {
        QStringList boxes;
        ModalDriver driver([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxes << box->windowTitle() + QLatin1Char('|') + box->text();
                box->button(QMessageBox::Ok)->click();
            }
        }, 50);
        Failing failing;
        const int timer = failing.startTimer(20);
        // Long enough for many failures after the first box was closed.
        QTRY_VERIFY_WITH_TIMEOUT(failing.failures >= 60, 30000);
        failing.killTimer(timer);
        QCOMPARE(boxes, QStringList { QStringLiteral("Error|File open failed") });
    }

    void commandThatFailsAgainIsShownAgain()
    {
        QStringList boxes;
        ModalDriver driver([&](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxes << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        // The user presses a key for each command; the command fails the
        // same way each time.
        QLineEdit field;
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        Failing failing;
        for (int i = 1; i <= 2; ++i) {
            QTest::keyClick(&field, Qt::Key_Return);
            QCoreApplication::postEvent(&failing, new QEvent(Failing::kCommand));
            QTRY_COMPARE_WITH_TIMEOUT(boxes.size(), i, 10000);
        }
        QCOMPARE(boxes, QStringList({ QStringLiteral("Can't update the recording"), QStringLiteral("Can't update the recording") }));
    }
};

int main(int argc, char *argv[])
{
    TessmarApplication app(argc, argv);
    tst_TessmarApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TessmarApplication.moc"
