#include "ui/widgets/notification_banner.h"
#include "ui/widgets/notification_manager.h"

#include <QLabel>
#include <QLayout>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QtTest>

class TestNotificationManager final : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void placement_data();
    void placement();
    void stacksAndDropsOnOwnSchedule();
    void fadeOutCallbackRunsOnceAlone();
    void clicksPassThrough();
    void longAndMultiLineMessagesWrap();
    void repeatsAreNotStacked();
    void oneMarkPerToast_data();
    void oneMarkPerToast();
    void laneKeepsTheBox_data();
    void laneKeepsTheBox();
};

void TestNotificationManager::repeatsAreNotStacked()
{
    QWidget window;
    window.resize(1280, 800);
    window.show();
    NotificationManager manager(&window);
    for (int i = 0; i < 3; ++i)
        manager.show(QStringLiteral("No tweaks selected."), QStringLiteral("warning"), 300);
    QCOMPARE(manager.banners().size(), 1);
    manager.show(QStringLiteral("No tweaks selected."), QStringLiteral("error"), 300); // another level: its own
    manager.show(QStringLiteral("Something else"), QStringLiteral("warning"), 300);
    QCOMPARE(manager.banners().size(), 3);
    // A repeat keeps the banner up for the new duration.
    QTest::qWait(200);
    manager.show(QStringLiteral("Something else"), QStringLiteral("warning"), 600);
    QTest::qWait(250);
    QStringList left;
    for (NotificationBanner *b : manager.banners())
        left << b->message();
    QVERIFY(left.contains("Something else"));
    QTRY_VERIFY(manager.banners().isEmpty());
    // Once gone (or going), the same message shows again.
    manager.show(QStringLiteral("No tweaks selected."), QStringLiteral("warning"), 300);
    QCOMPARE(manager.banners().size(), 1);
}

void TestNotificationManager::oneMarkPerToast_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("shown");
    QTest::newRow("success mark dropped") << QString::fromUtf8("✓  3 tweaks applied") << "success" << "3 tweaks applied";
    QTest::newRow("plain text kept") << "3 tweaks applied" << "success" << "3 tweaks applied";
    QTest::newRow("another level's mark kept") << QString::fromUtf8("✓ done") << "info" << QString::fromUtf8("✓ done");
    QTest::newRow("the mark alone kept") << QString::fromUtf8("✓") << "success" << QString::fromUtf8("✓");
}

void TestNotificationManager::oneMarkPerToast()
{
    QFETCH(QString, message);
    QFETCH(QString, level);
    QFETCH(QString, shown);
    QWidget window;
    NotificationManager manager(&window);
    manager.show(message, level);
    QCOMPARE(manager.banners().first()->message(), shown);
}

void TestNotificationManager::laneKeepsTheBox_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("top");
    QTest::addColumn<QRect>("box");
    QTest::newRow("wide lane: centred, at most 480") << 24 << 1060 << 4 << QRect(302, 4, 480, 280);
    QTest::newRow("narrow lane: all of it") << 24 << 400 << 4 << QRect(24, 4, 376, 280);
    QTest::newRow("below a header") << 230 << 1256 << 150 << QRect(503, 150, 480, 280);
}

void TestNotificationManager::laneKeepsTheBox()
{
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(int, top);
    QFETCH(QRect, box);
    QWidget window;
    window.resize(1280, 800);
    NotificationManager manager(&window);
    manager.set_lane(left, right, top);
    QCOMPARE(manager.container()->geometry(), box);
    window.resize(1000, 700); // the lane stays until the window sets another
    manager.reposition();
    QCOMPARE(manager.container()->geometry(), box);
}

void TestNotificationManager::levels_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("border");
    QTest::addColumn<QString>("icon");
    QTest::newRow("success") << "success" << "#14532D" << "#22C55E" << QString::fromUtf8("✓");
    QTest::newRow("warning") << "warning" << "#78350F" << "#F59E0B" << "!";
    QTest::newRow("error") << "error" << "#7F1D1D" << "#EF4444" << QString::fromUtf8("✕");
    QTest::newRow("info") << "info" << "#1F1F1F" << "#F5F5F5" << QString::fromUtf8("ℹ");
    QTest::newRow("unknown level drawn as info") << "debug" << "#1F1F1F" << "#F5F5F5" << QString::fromUtf8("ℹ");
}

void TestNotificationManager::levels()
{
    QFETCH(QString, level);
    QFETCH(QString, background);
    QFETCH(QString, border);
    QFETCH(QString, icon);
    NotificationBanner banner(QStringLiteral("hello"), level);
    QCOMPARE(banner.icon(), icon);
    QVERIFY(banner.styleSheet().contains("background: " + background));
    QVERIFY(banner.styleSheet().contains("1px solid " + border));
    QCOMPARE(banner.opacity(), 0.0);
}

void TestNotificationManager::placement_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QRect>("box");
    QTest::newRow("narrow window") << 400 << QRect(0, 56, 360, 280);
    QTest::newRow("wide window") << 1280 << QRect(400, 56, 480, 280);
    QTest::newRow("just wider than the box") << 500 << QRect(10, 56, 460, 280);
}

void TestNotificationManager::placement()
{
    QFETCH(int, windowWidth);
    QFETCH(QRect, box);
    QWidget window;
    window.resize(windowWidth, 700);
    NotificationManager manager(&window);
    manager.reposition();
    QCOMPARE(manager.container()->geometry(), box);
}

void TestNotificationManager::stacksAndDropsOnOwnSchedule()
{
    QWidget window;
    window.resize(1280, 800);
    window.show();
    NotificationManager manager(&window);
    manager.show(QStringLiteral("first"), QStringLiteral("success"), 600);
    manager.show(QStringLiteral("second"), QStringLiteral("warning"), 50);
    manager.show(QStringLiteral("third"), QStringLiteral("error"), 300);
    QCOMPARE(manager.banners().size(), 3);

    const auto messages = [&manager] {
        QStringList out;
        for (NotificationBanner *b : manager.banners())
            out << b->message();
        return out;
    };
    manager.container()->layout()->activate();
    const auto &b = manager.banners();
    QCOMPARE(b[1]->y(), b[0]->geometry().bottom() + 1 + 10);
    QCOMPARE(b[2]->y(), b[1]->geometry().bottom() + 1 + 10);
    QCOMPARE(manager.container()->height(), NotificationManager::Height);

    QTRY_COMPARE(messages(), QStringList({"first", "third"}));
    // The ones left close up to the top.
    QTRY_COMPARE(manager.banners().first()->y(), 0);
    QTRY_COMPARE(manager.banners().last()->y(), manager.banners().first()->geometry().bottom() + 1 + 10);
    QTRY_COMPARE(messages(), QStringList({"first"}));
    QTRY_VERIFY(manager.banners().isEmpty());
    QVERIFY(manager.container()->isVisible());
}

void TestNotificationManager::fadeOutCallbackRunsOnceAlone()
{
    NotificationBanner banner(QStringLiteral("x"));
    int first = 0, second = 0;
    banner.fade_in();
    banner.fade_out([&first] { ++first; });
    banner.fade_out([&second] { ++second; }); // replaces the first
    QTRY_COMPARE(banner.animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    banner.fade_in();
    QTRY_COMPARE(banner.animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(second, 1);
    QCOMPARE(banner.opacity(), 1.0);
}

void TestNotificationManager::clicksPassThrough()
{
    // Beside the toasts the box lets clicks through to the page; the toasts
    // themselves take them: a close button on each, and an action where given.
    QWidget window;
    window.resize(1280, 800);
    auto *beneath = new QPushButton(QStringLiteral("beneath"), &window);
    beneath->setGeometry(0, 0, 1280, 800);
    NotificationManager manager(&window);
    window.show();
    int undone = 0;
    manager.show(QStringLiteral("toast"));
    manager.show(QStringLiteral("applied"), QStringLiteral("success"), 3500, QStringLiteral("Undo"), [&undone] { ++undone; });
    manager.container()->layout()->activate();
    NotificationBanner *plain = manager.banners().at(0);
    NotificationBanner *withAction = manager.banners().at(1);
    const QPoint below = manager.container()->mapTo(&window, QPoint(manager.container()->width() / 2,
                                                                     manager.container()->height() - 4));
    QCOMPARE(window.childAt(below), beneath);
    QVERIFY(plain->isAncestorOf(window.childAt(plain->mapTo(&window, plain->rect().center()))));
    QVERIFY(plain->action_button()->isHidden());
    QCOMPARE(plain->close_button()->accessibleName(), QStringLiteral("Close"));

    QVERIFY(!withAction->action_button()->isHidden());
    QCOMPARE(withAction->action_button()->text(), QStringLiteral("Undo"));
    withAction->action_button()->click();
    QCOMPARE(undone, 1);
    plain->close_button()->click();
    QTRY_VERIFY(manager.banners().isEmpty()); // both faded out and went
}

void TestNotificationManager::longAndMultiLineMessagesWrap()
{
    QWidget window;
    window.resize(1280, 800);
    window.show();
    NotificationManager manager(&window);
    manager.show(QStringLiteral("one line"));
    manager.show(QStringLiteral("line one\nline two"));
    manager.show(QString(300, QLatin1Char('w')).replace(QRegularExpression("(w{9})"), "\\1 "));
    manager.container()->layout()->activate();
    const auto &b = manager.banners();
    QVERIFY(b[1]->height() > b[0]->height());
    QVERIFY(b[2]->height() > b[1]->height());
    QVERIFY(b[2]->width() <= 480);
}

QTEST_MAIN(TestNotificationManager)
#include "tst_notification_manager.moc"
