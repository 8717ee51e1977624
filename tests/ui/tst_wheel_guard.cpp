#include "ui/wheel_guard.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

// A wheel turn over a control on a scrolling page scrolls the page unless the
// control has the focus.
class TestWheelGuard final : public QObject
{
    Q_OBJECT

private slots:
    void wheelScrollsPastUnfocusedControls_data();
    void wheelScrollsPastUnfocusedControls();
};

namespace {

// One wheel notch down, delivered as the application delivers a real one.
void turn_wheel_down(QWidget *target)
{
    const QPointF at = QPointF(target->rect().center());
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

void TestWheelGuard::wheelScrollsPastUnfocusedControls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("combo box") << "combo";
    QTest::newRow("slider") << "slider";
    QTest::newRow("spin box") << "spin";
}

void TestWheelGuard::wheelScrollsPastUnfocusedControls()
{
    QFETCH(QString, kind);
    QScrollArea scroll;
    scroll.resize(300, 200);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QWidget *control = nullptr;
    const auto value = [&]() -> int {
        if (auto *c = qobject_cast<QComboBox *>(control))
            return c->currentIndex();
        if (auto *s = qobject_cast<QSlider *>(control))
            return s->value();
        return qobject_cast<QSpinBox *>(control)->value();
    };
    if (kind == "combo") {
        auto *combo = new QComboBox;
        combo->addItems({"Dark", "Light", "Nord", "Cyber"});
        control = combo;
    } else if (kind == "slider") {
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setValue(50);
        control = slider;
    } else {
        auto *spin = new QSpinBox;
        spin->setRange(0, 100);
        spin->setValue(50);
        control = spin;
    }
    column->addWidget(control);
    column->addSpacing(1000); // enough to scroll
    scroll.setWidget(content);
    scroll.setWidgetResizable(true);
    auto *other = new QSpinBox(content); // somewhere else for the focus to be
    WheelGuard::install(&scroll);
    scroll.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    QCOMPARE(control->focusPolicy() == Qt::WheelFocus, false);

    other->setFocus();
    const int before = value();
    // A spin box's wheel arrives through its line edit.
    QWidget *target = control->focusProxy() ? control->focusProxy() : control;
    turn_wheel_down(target);
    QCOMPARE(value(), before);
    QVERIFY(scroll.verticalScrollBar()->value() > 0); // the page scrolled instead
    QVERIFY(!control->hasFocus());

    control->setFocus();
    QTRY_VERIFY(control->hasFocus());
    const int scrolled = scroll.verticalScrollBar()->value();
    turn_wheel_down(target);
    QVERIFY(value() != before); // focused: the control takes the turn
    QCOMPARE(scroll.verticalScrollBar()->value(), scrolled);
}

QTEST_MAIN(TestWheelGuard)
#include "tst_wheel_guard.moc"
