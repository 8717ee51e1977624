#include "core/admin.h"
#include "core/i18n.h"
#include "platform/simulated/simulated_machine.h"
#include "support/modal.h"
#include "support/test_root.h"
#include "ui/theme_manager.h"
#include "ui/widgets/admin_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

using platform::sim::SimulatedMachine;

// The administrator dialog: its texts, its three ways out and the restart.
class TestAdminDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        qunsetenv("TOVIK_SIM_ELEVATED");
        SimulatedMachine::set_setting("elevation_launch", "record");
        m_exits.clear();
        admin::set_exit_hook([this](int code) { m_exits << code; });
    }
    void cleanup()
    {
        admin::set_exit_hook({});
        i18n::set_language("en");
        m_root.reset();
    }

    void textsFollowTheLanguage_data();
    void textsFollowTheLanguage();
    void waysOutWithoutRestart_data();
    void waysOutWithoutRestart();
    void restartRunsAfterTheDialogCloses_data();
    void restartRunsAfterTheDialogCloses();
    void centredOnTheParentWindow();
    void followsTheTheme_data();
    void followsTheTheme();
    void shieldPaints();

private:
    std::unique_ptr<TestRoot> m_root;
    QList<int> m_exits;
};

void TestAdminDialog::textsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("German") << "de";
    QTest::newRow("Russian") << "ru";
}

void TestAdminDialog::textsFollowTheLanguage()
{
    QFETCH(QString, language);
    i18n::set_language(language);
    const auto text = [&](const char *key) { return i18n::STRINGS.value(language).value(key); };
    QMap<QString, QString> seen;
    when_modal([&](QWidget *dialog) {
        for (const char *name : {"AdminTitle", "AdminBody", "AdminHint"})
            seen[name] = dialog->findChild<QLabel *>(name)->text();
        for (const char *name : {"AdminClose", "AdminContinue", "AdminRestart"})
            seen[name] = dialog->findChild<QPushButton *>(name)->text();
        seen["width"] = QString::number(dialog->width());
        // The title is shown whole: it wraps where a language makes it long.
        auto *title = dialog->findChild<QLabel *>("AdminTitle");
        const bool whole = title->heightForWidth(title->width()) <= title->height()
                           && title->fontMetrics().horizontalAdvance(title->text()) <= title->width() * 2;
        seen["whole"] = whole ? "yes" : "no";
        static_cast<QDialog *>(dialog)->reject();
    });
    QVERIFY(!show_admin_dialog());
    QCOMPARE(seen["AdminTitle"], text("admin_title"));
    QCOMPARE(seen["AdminBody"], text("admin_body"));
    QCOMPARE(seen["AdminHint"], text("admin_hint"));
    QCOMPARE(seen["AdminContinue"], text("admin_continue"));
    QCOMPARE(seen["AdminRestart"], text("admin_restart"));
    QCOMPARE(seen["AdminClose"], QString("×"));
    QCOMPARE(seen["width"], QString("460"));
    QCOMPARE(seen["whole"], QString("yes"));
    if (language != "en")
        QVERIFY(seen["AdminTitle"] != i18n::STRINGS.value("en").value("admin_title"));
}

void TestAdminDialog::waysOutWithoutRestart_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("close button") << "AdminClose";
    QTest::newRow("continue anyway") << "AdminContinue";
    QTest::newRow("escape key") << "escape";
    QTest::newRow("enter key: the default keeps this window") << "enter";
}

void TestAdminDialog::waysOutWithoutRestart()
{
    QFETCH(QString, way);
    when_modal([way](QWidget *dialog) {
        if (way == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (way == "enter")
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Return);
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(way), Qt::LeftButton);
    });
    QVERIFY(!show_admin_dialog());
    QTest::qWait(150);
    QVERIFY(SimulatedMachine::setting("last_runas_file").isEmpty());
    QVERIFY(m_exits.isEmpty());
}

void TestAdminDialog::restartRunsAfterTheDialogCloses_data()
{
    QTest::addColumn<QString>("uac");
    QTest::addColumn<QList<int>>("exits");
    QTest::newRow("prompt accepted: this process ends") << "accept" << QList<int>{0};
    QTest::newRow("prompt declined: keeps running") << "decline" << QList<int>{};
}

void TestAdminDialog::restartRunsAfterTheDialogCloses()
{
    QFETCH(QString, uac);
    QFETCH(QList<int>, exits);
    SimulatedMachine::set_setting("uac_response", uac);
    when_modal([](QWidget *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>("AdminRestart"), Qt::LeftButton);
    });
    QVERIFY(show_admin_dialog());
    // Nothing yet: the restart waits for the dialog's caller to carry on.
    QVERIFY(SimulatedMachine::setting("last_runas_file").isEmpty());
    QTRY_VERIFY(!SimulatedMachine::setting("last_runas_file").isEmpty());
    QCOMPARE(m_exits, exits);
}

void TestAdminDialog::centredOnTheParentWindow()
{
    QMainWindow window;
    window.setGeometry(100, 80, 1280, 800); // given a size, not yet shown
    auto *inner = new QWidget(&window);
    QRect dialogGeometry;
    when_modal([&](QWidget *dialog) {
        dialogGeometry = dialog->geometry();
        static_cast<QDialog *>(dialog)->reject();
    });
    QVERIFY(!show_admin_dialog(inner));
    QCOMPARE(dialogGeometry.width(), 460);
    QCOMPARE(dialogGeometry.x(), 100 + (1280 - 460) / 2);
    QCOMPARE(dialogGeometry.y(), 80 + (800 - dialogGeometry.height()) / 2);
}

void TestAdminDialog::shieldPaints()
{
    ShieldIcon icon;
    QCOMPARE(icon.size(), QSize(44, 44));
    const QImage image = icon.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.pixelColor(22, 23), QColor("#EF4444")); // the dot
    QCOMPARE(image.pixelColor(32, 18), QColor("#EF4444")); // the right edge of the outline
    const QColor ground = image.pixelColor(4, 22);         // the faint rounded square
    QCOMPARE(ground.alpha(), 28);
}

void TestAdminDialog::followsTheTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("light") << "light";
    QTest::newRow("ocean") << "ocean";
}

void TestAdminDialog::followsTheTheme()
{
    QFETCH(QString, theme);
    const ThemeManager manager(theme);
    const Palette colors = manager.colors();
    QImage shot;
    QColor title;
    when_modal([&](QWidget *dialog) {
        shot = dialog->grab().toImage();
        title = dialog->findChild<QLabel *>("AdminTitle")->palette().color(QPalette::WindowText);
        static_cast<QDialog *>(dialog)->reject();
    });
    QVERIFY(!show_admin_dialog(nullptr, {}, colors));
    QVERIFY(!shot.isNull());
    // The card's ground (a spot in the left margin, halfway down) and the title's colour are the theme's.
    const QColor ground = shot.pixelColor(14, shot.height() / 2);
    const QColor expected(colors.value("bg_secondary"));
    QVERIFY2(std::abs(ground.red() - expected.red()) + std::abs(ground.green() - expected.green())
                     + std::abs(ground.blue() - expected.blue()) <= 12,
             qPrintable(ground.name() + " for " + expected.name()));
    QCOMPARE(title, QColor(colors.value("text_primary")));
}

QTEST_MAIN(TestAdminDialog)
#include "tst_admin_dialog.moc"
