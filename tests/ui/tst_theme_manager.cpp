#include "ui/theme_manager.h"

#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

class TestThemeManager final : public QObject
{
    Q_OBJECT

private slots:
    void colourMaths_data();
    void colourMaths();
    void themeIdsAndPalettes();
    void unknownIdsAreReplacedOrIgnored();
    void accentChangeKeepsRestOfPalette();
    void themeDefaultsTakeTheThemesAccent();
    void fontList();
    void lightSheetCarriesAccentShades();
    void everyThemeFillsEverySheetValue();
    void qtParsesEverySheet();
};

void TestThemeManager::colourMaths_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("lighten");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("expected");

    QTest::newRow("default accent hover") << "#3B82F6" << true << 1.15 << "#4395FF";
    QTest::newRow("default accent pressed") << "#3B82F6" << false << 0.85 << "#326ED1";
    QTest::newRow("near white caps at FF") << "#FAFAFA" << true << 1.15 << "#FFFFFF";
    QTest::newRow("near white pressed") << "#FAFAFA" << false << 0.85 << "#D4D4D4";
    QTest::newRow("100 times 1.15 truncates to 114") << "#646464" << true << 1.15 << "#727272";
    QTest::newRow("green cap") << "#00FF00" << true << 1.15 << "#00FF00";
    QTest::newRow("green pressed") << "#00FF00" << false << 0.85 << "#00D800";
    QTest::newRow("lower-case input, upper-case output") << "#3b82f6" << true << 1.15 << "#4395FF";
    QTest::newRow("every leading hash stripped") << "##3B82F6" << true << 1.15 << "#4395FF";
    QTest::newRow("characters after the sixth ignored") << "#3B82F6CC" << false << 0.85 << "#326ED1";
    QTest::newRow("three digits give stripped input") << "#FFF" << true << 1.15 << "FFF";
    QTest::newRow("non-hex gives stripped input") << "#GG0000" << false << 0.85 << "GG0000";
    QTest::newRow("colour name gives itself") << "royalblue" << true << 1.15 << "royalblue";
    QTest::newRow("empty stays empty") << "" << true << 1.15 << "";
}

void TestThemeManager::colourMaths()
{
    QFETCH(QString, colour);
    QFETCH(bool, lighten);
    QFETCH(double, factor);
    QFETCH(QString, expected);
    const QString got = lighten ? ThemeManager::lighten(colour, factor) : ThemeManager::darken(colour, factor);
    QCOMPARE(got, expected);
}

void TestThemeManager::themeIdsAndPalettes()
{
    QStringList ids;
    const QRegularExpression colour(
        QStringLiteral(R"(^(#[0-9A-F]{6}|rgba\(\d{1,3}, ?\d{1,3}, ?\d{1,3}, ?(0|1|0?\.\d+)\))$)"));
    for (const auto &entry : THEMES()) {
        ids << entry.first;
        QCOMPARE(entry.second.size(), 21);
        for (auto it = entry.second.cbegin(); it != entry.second.cend(); ++it) {
            if (it.key() != QLatin1String("name"))
                QVERIFY2(colour.match(it.value()).hasMatch(), qPrintable(entry.first + ": " + it.key() + " " + it.value()));
        }
    }
    QCOMPARE(ids, QStringList({"dark", "midnight", "ocean", "crimson", "emerald", "violet", "nord", "cyber", "sunset",
                               "light", "graphite", "amber"}));
    QCOMPARE(find_theme("graphite")->value("border"), QStringLiteral("rgba(255,255,255,0.07)"));
    QCOMPARE(find_theme("sunset")->value("name"), QStringLiteral("Sunset"));
}

void TestThemeManager::unknownIdsAreReplacedOrIgnored()
{
    ThemeManager purple(QStringLiteral("purple"));
    QCOMPARE(purple.theme_id(), QStringLiteral("dark"));
    QCOMPARE(purple.get("bg_secondary"), QStringLiteral("#101014"));

    ThemeManager theme(QStringLiteral("ocean"));
    theme.set_theme(QStringLiteral("purple"));
    QCOMPARE(theme.theme_id(), QStringLiteral("ocean"));
    theme.apply_theme_defaults(QStringLiteral("purple"));
    QCOMPARE(theme.theme_id(), QStringLiteral("ocean"));
    QCOMPARE(theme.accent(), QStringLiteral("#3B82F6"));
    QCOMPARE(theme.get("bg_secondary"), QStringLiteral("#0A3D3A"));
    QCOMPARE(theme.get("nope", "fallback"), QStringLiteral("fallback"));
}

void TestThemeManager::accentChangeKeepsRestOfPalette()
{
    ThemeManager theme(QStringLiteral("nord"));
    theme.set_accent(QStringLiteral("#00FF00"));
    const Palette &colors = theme.colors();
    QCOMPARE(colors.value("accent"), QStringLiteral("#00FF00"));
    QCOMPARE(colors.value("accent_hover"), QStringLiteral("#00FF00"));
    QCOMPARE(colors.value("accent_pressed"), QStringLiteral("#00D800"));
    QCOMPARE(colors.value("bg_card"), QStringLiteral("rgba(59, 66, 82, 0.9)"));
    QCOMPARE(colors.size(), 27); // with on_accent and the button's two readable shades

    // A malformed accent degrades to the stripped text, never fails.
    theme.set_accent(QStringLiteral("#12"));
    QCOMPARE(theme.get("accent"), QStringLiteral("#12"));
    QCOMPARE(theme.get("accent_hover"), QStringLiteral("12"));

    // A theme switch keeps the accent.
    theme.set_theme(QStringLiteral("light"));
    QCOMPARE(theme.get("accent"), QStringLiteral("#12"));
    QCOMPARE(theme.get("text_primary"), QStringLiteral("#0F172A"));
}

void TestThemeManager::themeDefaultsTakeTheThemesAccent()
{
    ThemeManager theme;
    theme.apply_theme_defaults(QStringLiteral("dark"));
    QCOMPARE(theme.accent(), QStringLiteral("#FAFAFA"));
    QCOMPARE(theme.get("accent_hover"), QStringLiteral("#FFFFFF"));
    QCOMPARE(theme.get("accent_pressed"), QStringLiteral("#D4D4D4"));
}

void TestThemeManager::fontList()
{
    ThemeManager theme;
    QCOMPARE(theme.font_list(), QStringLiteral(R"("Inter", "Segoe UI", "SF Pro Display", sans-serif)"));
    theme.set_ui_font(QStringLiteral("Inter Display"));
    QCOMPARE(theme.font_list(), QStringLiteral(R"("Inter Display", "Inter", "Segoe UI", sans-serif)"));
    QVERIFY(theme.build_stylesheet().contains(theme.font_list()));
    theme.set_ui_font(QString());
    QCOMPARE(theme.font_list(), QStringLiteral(R"("Inter", "Segoe UI", "SF Pro Display", sans-serif)"));
}

void TestThemeManager::lightSheetCarriesAccentShades()
{
    ThemeManager theme(QStringLiteral("light"), QStringLiteral("#2563EB"));
    const QString sheet = theme.build_stylesheet();
    const auto rule = [&sheet](const QString &selector) {
        const int at = sheet.indexOf(QLatin1Char('\n') + selector + QStringLiteral(" {"));
        return at < 0 ? QString() : sheet.mid(at + 1, sheet.indexOf(QLatin1Char('}'), at) - at);
    };
    // White text would miss 4.5:1 on the plain hover shade #2A71FF: the button's
    // gradient ends on the nearest shade toward the accent where it reads.
    QCOMPARE(theme.get("accent_button_hover"), QStringLiteral("#286CF8"));
    QVERIFY(rule("#PrimaryButton").contains("stop:0 #2563EB, stop:1 #286CF8); color: #FFFFFF;"));
    QVERIFY(rule("#PrimaryButton:pressed").contains("#1F54C7"));
    QVERIFY(rule("#PrimaryButton:disabled").contains("background: #E2E8F0"));
    QVERIFY(rule("QProgressBar::chunk").contains("stop:0 #2563EB, stop:1 #2A71FF"));
    QVERIFY(rule("#GlassCard").contains("rgba(255, 255, 255, 0.88)"));
    QVERIFY(rule("#SidebarButton[active=\"true\"]").contains("background: #2563EB"));
    QVERIFY(rule("QScrollBar:horizontal").contains("height: 0"));
    QVERIFY(sheet.contains("stop:0 #F8FAFC, stop:0.5 #E0E7FF, stop:1 #F1F5F9"));
    QVERIFY(sheet.contains("#DiscordButton:hover { background: #4752C4; }"));
}

void TestThemeManager::everyThemeFillsEverySheetValue()
{
    // A key missing from a palette would leave an empty value behind.
    const QRegularExpression empty(QStringLiteral(R"((:\s*[;,)])|(stop:[0-9.]+\s*[,)])|%\d)"));
    for (const auto &entry : THEMES()) {
        const QString sheet = ThemeManager(entry.first).build_stylesheet();
        QVERIFY2(!empty.match(sheet).hasMatch(), qPrintable(entry.first + ": " + empty.match(sheet).captured(0)));
        // The look's rules: pages and chrome, every control with its focus ring, the dialogs.
        QCOMPARE(sheet.count(QLatin1Char('{')), 109); // and a disabled secondary button, the chrome's corners, links, column headers,
        // every control's disabled look, the menu button's arrow, lists and tables
    }
}

void TestThemeManager::qtParsesEverySheet()
{
    for (const auto &entry : THEMES()) {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Could not parse")));
        QWidget widget;
        widget.setStyleSheet(ThemeManager(entry.first).build_stylesheet());
        widget.ensurePolished();
    }
}

QTEST_MAIN(TestThemeManager)
#include "tst_theme_manager.moc"
