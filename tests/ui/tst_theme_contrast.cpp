#include "ui/theme_contrast.h"
#include "ui/theme_manager.h"
#include "ui/themes.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace theme_contrast;

namespace {

// Everything a page's text may sit on in a theme: the window, its gradient, the cards and dialogs.
QList<QColor> surfaces(const ThemeManager &theme)
{
    const QColor base(theme.get("bg_primary"));
    QList<QColor> out{base};
    for (const char *key : {"bg_secondary", "gradient_start", "gradient_mid", "gradient_end", "bg_card", "bg_card_hover"})
        out << over(parse_colour(theme.get(key)), base);
    return out;
}

double worst(const QColor &text, const QList<QColor> &behind)
{
    double low = 21;
    for (const QColor &c : behind)
        low = std::min(low, contrast_ratio(text, c));
    return low;
}

} // namespace

class TestThemeContrast final : public QObject
{
    Q_OBJECT

private slots:
    void luminanceAndRatio();
    void accentTextReads_data();
    void accentTextReads();
    void everyPaletteReads();
    void lightThemeMendsFixedLabelColours_data();
    void lightThemeMendsFixedLabelColours();
    void faintGreyMovesOnlyAsFarAsItMust();
    void darkThemeBringsTheOriginalBack();
};

void TestThemeContrast::luminanceAndRatio()
{
    QCOMPARE(relative_luminance(Qt::black), 0.0);
    QCOMPARE(relative_luminance(Qt::white), 1.0);
    QCOMPARE(contrast_ratio(Qt::white, Qt::black), 21.0);
    QCOMPARE(contrast_ratio(Qt::black, Qt::white), 21.0);
    // The published pairs: #777777 on white just misses 4.5, #767676 just makes it.
    QVERIFY(contrast_ratio(QColor("#777777"), Qt::white) < 4.5);
    QVERIFY(contrast_ratio(QColor("#767676"), Qt::white) >= 4.5);
    QCOMPARE(text_on(QColor("#FAFAFA")), QColor(Qt::black));
    QCOMPARE(text_on(QColor("#1E3A8A")), QColor(Qt::white));
    QCOMPARE(over(QColor(255, 255, 255, 0), QColor("#123456")), QColor("#123456"));
    QVERIFY(qAbs(parse_colour("rgba(24, 24, 28, 0.5)").alphaF() - 0.5f) < 0.01f);
}

void TestThemeContrast::accentTextReads_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("accent");
    for (const auto &entry : THEMES())
        QTest::newRow(qPrintable(entry.first + " default")) << entry.first << entry.second.value("default_accent");
    // Picked colours, the awkward middle greys and the pure ends included.
    for (const char *picked : {"#777777", "#808080", "#FFFF00", "#FF0000", "#00E5FF", "#3B82F6", "#000000", "#FFFFFF",
                               "#5B5BD6", "#0EA5E9"})
        QTest::newRow(picked) << "dark" << picked;
}

void TestThemeContrast::accentTextReads()
{
    QFETCH(QString, theme);
    QFETCH(QString, accent);
    ThemeManager manager(theme, accent);
    const QColor text(manager.get("on_accent"));
    QVERIFY(text == QColor(Qt::black) || text == QColor(Qt::white));
    // The button at rest, hovered and pressed; the gradient's two stops.
    for (const char *key : {"accent", "accent_button_hover", "accent_button_pressed"}) {
        const double ratio = contrast_ratio(text, QColor(manager.get(key)));
        QVERIFY2(ratio >= BodyRatio, qPrintable(QString("%1 %2 on %3: %4").arg(theme, text.name(), key).arg(ratio)));
    }
    const QString sheet = manager.build_stylesheet();
    QVERIFY(sheet.contains(QString("#PrimaryButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); color: %3;")
                               .arg(accent, manager.get("accent_button_hover"), manager.get("on_accent"))));
}

void TestThemeContrast::everyPaletteReads()
{
    for (const auto &entry : THEMES()) {
        const ThemeManager theme(entry.first);
        const QList<QColor> behind = surfaces(theme);
        const auto check = [&](const char *key, double ratio) {
            const double got = worst(QColor(theme.get(key)), behind);
            QVERIFY2(got >= ratio, qPrintable(QString("%1 %2: %3").arg(entry.first, key).arg(got)));
        };
        check("text_primary", BodyRatio);
        check("text_secondary", BodyRatio);
        check("text_muted", SecondaryRatio);
        check("warning", SecondaryRatio);
        check("success", SecondaryRatio);
        check("error", SecondaryRatio);
    }
}

void TestThemeContrast::lightThemeMendsFixedLabelColours_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("expected");
    const QString dark = ThemeManager(QStringLiteral("light")).get(QStringLiteral("text_primary"));
    QTest::newRow("white title") << "color: #F5F5F5; font-size: 15px;" << QString("color: %1; font-size: 15px;").arg(dark);
    QTest::newRow("after a background") << "background: transparent; color: #FAFAFA;"
                                        << QString("background: transparent; color: %1;").arg(dark);
    QTest::newRow("a grey that reads stays") << "color: #525252;" << "color: #525252;";
    QTest::newRow("own white background, grey reads on it") << "background-color: #FFFFFF; color: #595959;"
                                                            << "background-color: #FFFFFF; color: #595959;";
    QTest::newRow("no sheet") << "" << "";
}

void TestThemeContrast::lightThemeMendsFixedLabelColours()
{
    QFETCH(QString, sheet);
    QFETCH(QString, expected);
    QWidget root;
    auto *label = new QLabel(&root);
    label->setStyleSheet(sheet);
    auto *button = new QPushButton(&root);
    button->setStyleSheet("color: #FFFFFF;");
    theme_contrast::apply(&root, ThemeManager(QStringLiteral("light")));
    QCOMPARE(label->styleSheet(), expected);
    QCOMPARE(button->styleSheet(), QString("color: #FFFFFF;")); // white on a coloured button stays
}

void TestThemeContrast::faintGreyMovesOnlyAsFarAsItMust()
{
    // The tweak cards' grey descriptions and the amber "Standard user" on the light theme.
    const ThemeManager light(QStringLiteral("light"));
    for (const char *sheet : {"color: #A3A3A3; font-size: 12px;", "color: #F59E0B; font-size: 14px;"}) {
        QWidget root;
        auto *label = new QLabel(&root);
        label->setStyleSheet(sheet);
        theme_contrast::apply(&root, light);
        label->ensurePolished();
        const QColor now = label->palette().color(QPalette::WindowText);
        const double need = required_ratio(label->font());
        QVERIFY2(worst(now, surfaces(light)) >= need, qPrintable(label->styleSheet()));
        QVERIFY(now != QColor(light.get("text_primary"))); // still its own shade
    }
}

void TestThemeContrast::darkThemeBringsTheOriginalBack()
{
    QWidget root;
    auto *label = new QLabel(&root);
    label->setStyleSheet("color: #F5F5F5;");
    theme_contrast::apply(&root, ThemeManager(QStringLiteral("light")));
    QVERIFY(!label->styleSheet().contains("#F5F5F5"));
    theme_contrast::apply(&root, ThemeManager(QStringLiteral("ocean")));
    QCOMPARE(label->styleSheet(), QString("color: #F5F5F5;"));

    // A sheet the owner sets after a pass counts as the new original.
    theme_contrast::apply(&root, ThemeManager(QStringLiteral("light")));
    label->setStyleSheet("color: #FFFFFF; font-size: 12px;");
    theme_contrast::apply(&root, ThemeManager(QStringLiteral("light")));
    QVERIFY(!label->styleSheet().contains("#FFFFFF"));
    theme_contrast::apply(&root, ThemeManager(QStringLiteral("dark")));
    QCOMPARE(label->styleSheet(), QString("color: #FFFFFF; font-size: 12px;"));
}

QTEST_MAIN(TestThemeContrast)
#include "tst_theme_contrast.moc"
