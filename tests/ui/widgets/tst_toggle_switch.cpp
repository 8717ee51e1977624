#include "ui/theme_contrast.h"
#include "ui/theme_manager.h"
#include "ui/themes.h"
#include "ui/widgets/toggle_switch.h"

#include <QtTest>

using namespace theme_contrast;

// The tweak card's switch under every theme's sheet: on and off must differ
// by more than a fill, and each state must stand out from the card it sits on.
class TestToggleSwitch final : public QObject
{
    Q_OBJECT

private slots:
    void onAndOffDifferInEveryTheme_data();
    void onAndOffDifferInEveryTheme();
    void clickAnywhereToggles();
};

void TestToggleSwitch::onAndOffDifferInEveryTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("accent");
    for (const auto &entry : THEMES())
        QTest::newRow(qPrintable(entry.first)) << entry.first << entry.second.value("default_accent");
    QTest::newRow("light, pale picked accent") << "light" << "#E0F2FE";
}

void TestToggleSwitch::onAndOffDifferInEveryTheme()
{
    QFETCH(QString, theme);
    QFETCH(QString, accent);
    const ThemeManager manager(theme, accent);
    QWidget card;
    card.setStyleSheet(manager.build_stylesheet());
    auto *toggle = new ToggleSwitch(&card);
    card.show();
    toggle->ensurePolished();
    QCOMPARE(toggle->track_on(), QColor(accent)); // the theme's sheet drives the colours
    const QColor behind = over(parse_colour(manager.get("bg_card")), QColor(manager.get("bg_primary")));

    // The knob moves from the left half to the right half.
    toggle->setChecked(false);
    const QRectF off = toggle->knob_rect();
    toggle->setChecked(true);
    const QRectF on = toggle->knob_rect();
    QVERIFY(off.center().x() < toggle->width() / 2.0);
    QVERIFY(on.center().x() > toggle->width() / 2.0);

    // A part that carries the state stands out at 3:1 (graphics, not text).
    const auto stands_out = [](const QColor &a, const QColor &b) { return contrast_ratio(a, b) >= SecondaryRatio; };
    QVERIFY2(stands_out(toggle->knob_on(), toggle->track_on()), qPrintable(toggle->knob_on().name()));
    QVERIFY2(stands_out(toggle->knob_off(), toggle->track_off()), qPrintable(toggle->knob_off().name()));
    QVERIFY2(stands_out(toggle->edge(), behind), qPrintable(toggle->edge().name())); // the off switch's outline
    // "Off" never wears the accent, so it cannot read as "on".
    QVERIFY(toggle->track_off() != toggle->track_on());
    QVERIFY(toggle->knob_off() != toggle->knob_on());
}

void TestToggleSwitch::clickAnywhereToggles()
{
    ToggleSwitch toggle;
    toggle.show();
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(4, toggle.height() / 2));
    QVERIFY(toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 4, toggle.height() / 2));
    QVERIFY(!toggle.isChecked());
    QCOMPARE(toggle.focusPolicy(), Qt::TabFocus);
}

QTEST_MAIN(TestToggleSwitch)
#include "tst_toggle_switch.moc"
