#include "core/config_manager.h"
#include "support/test_root.h"
#include "ui/window_fit.h"

#include <QtTest>

// The restored window always fits the screen it opens on.
class TestWindowFit final : public QObject
{
    Q_OBJECT

private slots:
    void fittedSize_data();
    void fittedSize();
    void restoredFromTheSettings();
    void centred();
};

void TestWindowFit::fittedSize_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("fitted");
    const QRect fullHd(0, 0, 1920, 1040); // less a task bar
    QTest::newRow("fits as it is") << QSize(1280, 800) << fullHd << QSize(1280, 800);
    QTest::newRow("as large as the screen") << QSize(1920, 1080) << fullHd << QSize(1904, 992);
    QTest::newRow("larger than the screen") << QSize(2560, 1600) << QRect(0, 0, 1366, 728) << QSize(1350, 680);
    QTest::newRow("below the minimum") << QSize(400, 300) << fullHd << QSize(900, 600);
    QTest::newRow("nothing remembered") << QSize(0, 0) << fullHd << QSize(1280, 800);
    QTest::newRow("screen smaller than the minimum") << QSize(1280, 800) << QRect(0, 0, 800, 600) << QSize(784, 552);
    QTest::newRow("second screen to the right") << QSize(3000, 2000) << QRect(1920, 0, 1280, 1024)
                                                << QSize(1264, 976);
    QTest::newRow("no screen: within limits only") << QSize(5000, 100) << QRect() << QSize(2560, 600);
}

void TestWindowFit::fittedSize()
{
    QFETCH(QSize, wanted);
    QFETCH(QRect, screen);
    QFETCH(QSize, fitted);
    QCOMPARE(window_fit::fitted_size(wanted, screen), fitted);
}

void TestWindowFit::restoredFromTheSettings()
{
    TestRoot root;
    ConfigManager config;
    config.update({{"window_width", 1920}, {"window_height", 1080}});
    QCOMPARE(window_fit::restored_size(config, QRect(0, 0, 1920, 1080)), QSize(1904, 1032));
}

void TestWindowFit::centred()
{
    QCOMPARE(window_fit::centred(QSize(1280, 800), QRect(0, 0, 1920, 1040)), QRect(320, 120, 1280, 800));
    QCOMPARE(window_fit::centred(QSize(1280, 800), QRect(1920, 0, 1280, 800)), QRect(1920, 0, 1280, 800));
    QCOMPARE(window_fit::centred(QSize(900, 600), QRect()), QRect(0, 0, 900, 600));
}

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
