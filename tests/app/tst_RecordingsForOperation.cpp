/*
 * Checks recordingsForOperation, which chooses between the selected and the checked recordings.
 * The rule table gives it path lists and a counting callback to answer the question. The dialog
 * test passes no callback, so a modal "Which ones?" window appears, and ModalDriver presses one of
 * its buttons or closes it.
 */
#include "ModalDriver.h"
#include "RecordingsForOperation.h"

#include <QPushButton>
#include <QTest>

namespace {

/// Records with the given paths ("a,b"), each a new object so that only the paths can make two equal.
std::vector<RecordingInfoPtr> records(const QString &paths)
{
    std::vector<RecordingInfoPtr> list;
    for (const QString &path : paths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        auto record = std::make_shared<RecordingInfo>();
        // Every record is a new object, so only its path can make two lists equal.
        record->path = QStringLiteral("/rec/") + path;
        list.push_back(record);
    }
    return list;
}

QString paths(const std::vector<RecordingInfoPtr> &list)
{
    QStringList names;
    for (const auto &record : list)
        names << record->path.mid(5);
    return names.join(QLatin1Char(','));
}

} // namespace

class tst_RecordingsForOperation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rule_data();
    void rule();
    void dialogAnswers_data();
    void dialogAnswers();
};

void tst_RecordingsForOperation::rule_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("checked");
    // Answers 0, 1 and 2 stand for selected, checked and cancel, as the rows below use them.
    QTest::addColumn<int>("answer"); // -1: the user must not be asked
    QTest::addColumn<QString>("expected");
    QTest::newRow("neither") << "" << "" << -1 << "";
    QTest::newRow("only checked") << "" << "c,d" << -1 << "c,d";
    QTest::newRow("only selected") << "a,b" << "" << -1 << "a,b";
    QTest::newRow("equal paths") << "a,b" << "a,b" << -1 << "a,b";
    // The same paths in another order still lead to a question, so equality here depends on order.
    QTest::newRow("same paths, other order: checked") << "a,b" << "b,a" << 1 << "b,a";
    QTest::newRow("3 and 5 differ: selected") << "a,b,c" << "c,d,e,f,g" << 0 << "a,b,c";
    QTest::newRow("3 and 5 differ: checked") << "a,b,c" << "c,d,e,f,g" << 1 << "c,d,e,f,g";
    // Cancel yields an empty list.
    QTest::newRow("3 and 5 differ: cancel") << "a,b,c" << "c,d,e,f,g" << 2 << "";
}

void tst_RecordingsForOperation::rule()
{
    QFETCH(QString, selected);
    QFETCH(QString, checked);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    int questions = 0;
    const auto chosen = recordingsForOperation(records(selected), records(checked), [&] {
        ++questions;
        return answer;
    });
    QCOMPARE(paths(chosen), expected);
    // The callback must be asked exactly once when an answer is given, and never when the rule
    // decides alone.
    QCOMPARE(questions, answer < 0 ? 0 : 1);
}

void tst_RecordingsForOperation::dialogAnswers_data()
{
    QTest::addColumn<QString>("button"); // empty: the window is closed
    QTest::addColumn<QString>("expected");
    QTest::newRow("Selected") << "btnSelected" << "a";
    QTest::newRow("Checked") << "btnChecked" << "b,c";
    QTest::newRow("Cancel") << "btnCancel" << "";
    // Closing the window gives the same empty result as Cancel.
    QTest::newRow("closed") << "" << "";
}

void tst_RecordingsForOperation::dialogAnswers()
{
    QFETCH(QString, button);
    QFETCH(QString, expected);
    QString title;
    ModalDriver driver([&](QWidget *modal) {
        title = modal->windowTitle();
        if (button.isEmpty())
            modal->close();
        else
            modal->findChild<QPushButton *>(button)->click();
    });
    // A null callback makes the function ask through its own modal dialog, which the driver
    // answers.
    QCOMPARE(paths(recordingsForOperation(records("a"), records("b,c"), nullptr)), expected);
    QCOMPARE(title, QStringLiteral("Which ones?"));
}

QTEST_MAIN(tst_RecordingsForOperation)
#include "tst_RecordingsForOperation.moc"
