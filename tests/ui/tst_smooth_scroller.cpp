#include "core/config_manager.h"
#include "support/test_root.h"
#include "ui/smooth_scroller.h"

#include <QApplication>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

// Wheel scrolling with and without the "Smooth scroll behaviour" setting.
class TestSmoothScroller final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        m_config = std::make_unique<ConfigManager>();
    }
    void cleanup()
    {
        m_config.reset();
        m_root.reset();
    }

    void wheelScrolls_data();
    void wheelScrolls();
    void stepsAddUpWhileGliding();

private:
    void wheel(QScrollArea &area, int delta)
    {
        const QPointF at(10, 10);
        QWheelEvent event(at, area.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area.viewport(), &event);
    }
    std::unique_ptr<QScrollArea> area()
    {
        auto a = std::make_unique<QScrollArea>();
        auto *content = new QWidget;
        content->setFixedSize(200, 5000);
        a->setWidget(content);
        a->resize(220, 300);
        a->show();
        install_smooth_scrolling(a.get(), m_config.get());
        install_smooth_scrolling(a.get(), m_config.get()); // once per area, however often asked
        return a;
    }

    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<ConfigManager> m_config;
};

void TestSmoothScroller::wheelScrolls_data()
{
    QTest::addColumn<bool>("smooth");
    QTest::newRow("smooth: glides to the same place") << true;
    QTest::newRow("off: Qt's own jump") << false;
}

void TestSmoothScroller::wheelScrolls()
{
    QFETCH(bool, smooth);
    m_config->set("smooth_scroll", smooth);
    auto a = area();
    QCOMPARE(a->findChildren<SmoothScroller *>().size(), 1);
    QScrollBar *bar = a->verticalScrollBar();
    const int step = QApplication::wheelScrollLines() * bar->singleStep();
    wheel(*a, -120);
    if (smooth) {
        QCOMPARE(bar->value(), 0); // nothing has moved yet: the glide starts from here
        QCOMPARE(a->findChild<SmoothScroller *>()->animation()->state(), QAbstractAnimation::Running);
        QTRY_COMPARE(bar->value(), step);
    } else {
        QCOMPARE(bar->value(), step);
    }
    wheel(*a, 120);
    QTRY_COMPARE(bar->value(), 0);
}

void TestSmoothScroller::stepsAddUpWhileGliding()
{
    auto a = area();
    QScrollBar *bar = a->verticalScrollBar();
    const int step = QApplication::wheelScrollLines() * bar->singleStep();
    wheel(*a, -120);
    wheel(*a, -120);
    wheel(*a, -120);
    QCOMPARE(a->findChild<SmoothScroller *>()->target(), 3 * step);
    QTRY_COMPARE(bar->value(), 3 * step);
    for (int i = 0; i < 10; ++i)
        wheel(*a, 120); // never past the top
    QTRY_COMPARE(bar->value(), 0);
}

QTEST_MAIN(TestSmoothScroller)
#include "tst_smooth_scroller.moc"
