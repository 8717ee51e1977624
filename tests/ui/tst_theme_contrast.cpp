#include "ui/theme_contrast.h"
#include "ui/theme_manager.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestThemeContrast final : public QObject
{
    Q_OBJECT

private slots:
    void lightThemeDarkensOnlyNearWhiteLabelText_data();
    void lightThemeDarkensOnlyNearWhiteLabelText();
    void darkThemeBringsTheOriginalBack();
};

void TestThemeContrast::lightThemeDarkensOnlyNearWhiteLabelText_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("expected");
    const QString dark = ThemeManager(QStringLiteral("light")).get(QStringLiteral("text_primary"));
    QTest::newRow("white title") << "color: #F5F5F5; font-size: 15px;" << QString("color: %1; font-size: 15px;").arg(dark);
    QTest::newRow("after a background") << "background: transparent; color: #FAFAFA;"
                                        << QString("background: transparent; color: %1;").arg(dark);
    QTest::newRow("grey stays") << "color: #A3A3A3;" << "color: #A3A3A3;";
    QTest::newRow("white background stays") << "background-color: #FFFFFF; color: #737373;"
                                            << "background-color: #FFFFFF; color: #737373;";
    QTest::newRow("no sheet") << "" << "";
}

void TestThemeContrast::lightThemeDarkensOnlyNearWhiteLabelText()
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
