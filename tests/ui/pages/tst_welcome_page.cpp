#include "core/i18n.h"
#include "support/modal.h"
#include "support/test_root.h"
#include "ui/pages/depth_bg.h"
#include "ui/pages/welcome_page.h"
#include "ui/theme_manager.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// The welcome page: greeting, fade-in, rights check and its two buttons.
class TestWelcomePage final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        qunsetenv("TOVIK_SIM_ELEVATED");
    }
    void cleanup()
    {
        qunsetenv("TOVIK_SIM_ELEVATED");
        i18n::set_language("en");
        m_root.reset();
    }

    void greeting_data();
    void greeting();
    void fadesInAfterStart();
    void rightsCheckAfterStart_data();
    void rightsCheckAfterStart();
    void buttonsSignal();
    void longNameIsElided();
    void backgroundIsDarkAtTheEdges();
    void followsTheTheme_data();
    void followsTheTheme();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestWelcomePage::greeting_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("returning");
    QTest::addColumn<QString>("heading");
    // A guest has no name: the greeting names nobody ("there" is nobody's name).
    QTest::newRow("first-time guest") << "en" << "" << false << "Welcome";
    QTest::newRow("returning guest") << "en" << " " << true << "Welcome back";
    QTest::newRow("a name, first time") << "en" << "Ann" << false << "Welcome,";
    QTest::newRow("a name, returning") << "en" << "Ann" << true << "Welcome back,";
    QTest::newRow("German guest") << "de" << "" << false << "Willkommen";
    QTest::newRow("German, returning") << "de" << "Ann" << true << QString::fromUtf8("Willkommen zurück,");
}

void TestWelcomePage::greeting()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(bool, returning);
    QFETCH(QString, heading);
    i18n::set_language(language);
    WelcomePage page(name, nullptr, returning);
    QCOMPARE(page.objectName(), QString("WelcomeWindow"));
    QCOMPARE(page.user_name(), name.trimmed());
    auto *nameLabel = page.findChild<QLabel *>("WelcomeName");
    QCOMPARE(nameLabel->isVisibleTo(&page), !name.trimmed().isEmpty());
    if (!name.trimmed().isEmpty())
        QCOMPARE(nameLabel->text(), name);
    const auto text = [&](const char *key) { return i18n::STRINGS.value(language).value(key); };
    QCOMPARE(page.findChild<QLabel *>("WelcomeBack")->text(), heading);
    QCOMPARE(page.findChild<QLabel *>("WelcomeSub")->text(), text("welcome_sub"));
    QCOMPARE(page.open_button()->text(), text("welcome_open"));
    QCOMPARE(page.restore_button()->text(), text("welcome_restore"));
}

void TestWelcomePage::fadesInAfterStart()
{
    qputenv("TOVIK_SIM_ELEVATED", "1");
    WelcomePage page("Ann");
    page.resize(900, 600);
    page.show();
    QCOMPARE(page.opacity_effect()->opacity(), 0.0);
    QTest::qWait(20);
    QCOMPARE(page.opacity_effect()->opacity(), 0.0); // nothing moves before start
    page.start();
    QVERIFY(page.animation());
    QCOMPARE(page.animation()->duration(), 800);
    QCOMPARE(page.animation()->easingCurve().type(), QEasingCurve::OutCubic);
    QTRY_COMPARE(page.opacity_effect()->opacity(), 1.0);
    QCOMPARE(page.findChild<DepthBG *>()->geometry(), page.rect());
}

void TestWelcomePage::rightsCheckAfterStart_data()
{
    QTest::addColumn<bool>("elevated");
    QTest::newRow("standard user: the dialog opens") << false;
    QTest::newRow("administrator: no dialog") << true;
}

void TestWelcomePage::rightsCheckAfterStart()
{
    QFETCH(bool, elevated);
    if (elevated)
        qputenv("TOVIK_SIM_ELEVATED", "1");
    WelcomePage page("Ann");
    page.show();
    QWidget *seenParent = nullptr;
    bool seen = false;
    when_modal([&](QWidget *dialog) {
        seen = true;
        seenParent = dialog->parentWidget();
        static_cast<QDialog *>(dialog)->reject();
    });
    page.start();
    // The check is due at 500 ms, before the 800 ms fade ends.
    QTRY_COMPARE(page.opacity_effect()->opacity(), 1.0);
    if (!elevated)
        QTRY_VERIFY(seen);
    QCOMPARE(seen, !elevated);
    if (!elevated)
        QCOMPARE(seenParent, &page);
}

void TestWelcomePage::buttonsSignal()
{
    WelcomePage page("Ann");
    QSignalSpy finished(&page, &WelcomePage::finished);
    QSignalSpy restore(&page, &WelcomePage::create_restore);
    QTest::mouseClick(page.restore_button(), Qt::LeftButton);
    QCOMPARE(restore.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(page.restore_button()->isEnabled());
    QVERIFY(page.message_label()->isHidden());
    QTest::mouseClick(page.open_button(), Qt::LeftButton);
    QTest::mouseClick(page.open_button(), Qt::LeftButton); // not disabled: a second click signals again
    QCOMPARE(finished.count(), 2);
    QCOMPARE(finished.first().first().toBool(), true);
}

void TestWelcomePage::backgroundIsDarkAtTheEdges()
{
    DepthBG bg;
    bg.resize(400, 300);
    const QImage image = bg.grab().toImage();
    const QColor corner = image.pixelColor(0, 0);
    const QColor light = image.pixelColor(160, 126); // the soft light at (0.4 w, 0.42 h)
    QVERIFY(corner.lightness() < 8);
    QVERIFY(light.lightness() > corner.lightness() + 10);
    DepthBG empty; // zero size paints without failing
    empty.resize(0, 0);
    empty.grab();
}

void TestWelcomePage::longNameIsElided()
{
    qputenv("TOVIK_SIM_ELEVATED", "1");
    const QString name = QString(30, QLatin1Char('W'));
    WelcomePage page(name);
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *label = page.findChild<QLabel *>("WelcomeName");
    QVERIFY(label->text().endsWith(QChar(0x2026)));
    QCOMPARE(label->toolTip(), name);
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= page.width() - 2 * 72);
    page.resize(3000, 600); // room enough: the whole name again
    QCOMPARE(label->text(), name);
}

void TestWelcomePage::followsTheTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("lightGround");
    QTest::newRow("light") << "light" << true;
    QTest::newRow("sunset") << "sunset" << false;
}

// Given the theme (as the start-up does), the page is drawn in it: the
// window's sheet paints the ground, the texts and buttons take its colours.
void TestWelcomePage::followsTheTheme()
{
    QFETCH(QString, theme);
    QFETCH(bool, lightGround);
    qputenv("TOVIK_SIM_ELEVATED", "1");
    const ThemeManager manager(theme);
    WelcomePage page(QStringLiteral("Ann"));
    page.setStyleSheet(manager.build_stylesheet());
    page.follow_theme(manager.colors());
    QVERIFY(page.follows_theme());
    page.resize(900, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.start();
    QTRY_COMPARE(page.opacity_effect()->opacity(), 1.0);
    QVERIFY(!page.findChild<DepthBG *>()->isVisible());
    const QImage shot = page.grab().toImage();
    QCOMPARE(shot.pixelColor(2, 2).lightness() > 160, lightGround);
    auto *name = page.findChild<QLabel *>("WelcomeName");
    QCOMPARE(name->palette().color(QPalette::WindowText), QColor(manager.colors().value("text_primary")));
    QCOMPARE(page.open_button()->palette().color(QPalette::Button), QColor(manager.colors().value("accent")));
    page.show_message(QStringLiteral("Restore point created"), true);
    QCOMPARE(page.message_label()->palette().color(QPalette::WindowText), QColor(manager.colors().value("success")));
}

QTEST_MAIN(TestWelcomePage)
#include "tst_welcome_page.moc"
