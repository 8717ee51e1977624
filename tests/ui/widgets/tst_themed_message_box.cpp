// A message box shows all of a short text and scrolls a long one, whatever
// the font measures.
#include "ui/widgets/themed_message_box.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

class TestThemedMessageBox final : public QObject
{
    Q_OBJECT

private slots:
    void textFits_data();
    void textFits();
    void enterKeepsWhatCannotBeUndone_data();
    void enterKeepsWhatCannotBeUndone();
};

void TestThemedMessageBox::textFits_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("one line") << 1 << false;
    QTest::newRow("a tweak's plan") << 12 << false;
    QTest::newRow("more than a screen") << 400 << true;
}

void TestThemedMessageBox::textFits()
{
    QFETCH(int, paragraphs);
    QFETCH(bool, scrolls);
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text += QStringLiteral("<p>HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection\\AllowTelemetry: "
                               "REG_DWORD 3 → REG_DWORD 0, line %1 of the plan</p>")
                    .arg(i + 1);
    ThemedMessageBox box(ThemedMessageBox::Kind::Information, QStringLiteral("Tweak Information"), text,
                         QDialogButtonBox::Ok, nullptr, Qt::RichText);
    // Sized before it shows, as run() does.
    box.fit_text();
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCoreApplication::processEvents();
    auto *scroll = box.findChild<QScrollArea *>(QStringLiteral("DialogTextScroll"));
    QVERIFY(scroll);
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
    QVERIFY(box.height() <= QGuiApplication::primaryScreen()->availableGeometry().height());
    if (!scrolls) {
        // The whole text shows, its last line included.
        const int needed = scroll->widget()->heightForWidth(scroll->viewport()->width());
        QVERIFY(scroll->viewport()->height() >= needed);
        // And no empty box below it: at most the spare line kept for fonts that measure short.
        QVERIFY2(scroll->viewport()->height() <= needed + 2 * box.fontMetrics().lineSpacing(),
                 qPrintable(QStringLiteral("a view of %1 px for a text of %2 px")
                                .arg(scroll->viewport()->height())
                                .arg(needed)));
    }
}

void TestThemedMessageBox::enterKeepsWhatCannotBeUndone_data()
{
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<int>("onEnter");
    QTest::newRow("question") << false << int(QDialogButtonBox::Yes);
    QTest::newRow("delete") << true << int(QDialogButtonBox::No);
}

void TestThemedMessageBox::enterKeepsWhatCannotBeUndone()
{
    // Enter presses the default; for a question that deletes it must be No.
    QFETCH(bool, destructive);
    QFETCH(int, onEnter);
    ThemedMessageBox box(ThemedMessageBox::Kind::Question, QStringLiteral("Delete preset"), QStringLiteral("Delete it?"),
                         QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (destructive)
        box.set_default_button(QDialogButtonBox::No);
    QAbstractButton *focused = nullptr;
    QTimer::singleShot(0, &box, [&box, &focused] {
        focused = qobject_cast<QAbstractButton *>(box.focusWidget());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Return);
    });
    QCOMPARE(int(box.run()), onEnter);
    if (destructive)
        QCOMPARE(focused, box.button(QDialogButtonBox::No));
}

QTEST_MAIN(TestThemedMessageBox)
#include "tst_themed_message_box.moc"
