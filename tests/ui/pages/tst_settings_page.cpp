#include "auth/local_user.h"
#include "auth/discord_user.h"
#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/i18n.h"
#include "core/logger.h"
#include "support/modal.h"
#include "support/test_root.h"
#include "ui/pages/settings_page.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/themed_message_box.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the next message box and keeps its text.
void answerBox(QDialogButtonBox::StandardButton button, QString *text = nullptr)
{
    when_modal([button, text](QWidget *w) {
        auto *box = qobject_cast<ThemedMessageBox *>(w);
        QVERIFY(box);
        if (text)
            *text = box->title() + "|" + box->text();
        box->button(button) ? box->button(button)->click() : box->reject();
    });
}

// Answers the sign-out question with button (keeping its text and whether No
// was the default), then the box that follows it with OK.
void answerSignOut(QDialogButtonBox::StandardButton button, QString *question, bool *noIsDefault, QString *after)
{
    when_modal([=](QWidget *w) {
        auto *box = qobject_cast<ThemedMessageBox *>(w);
        QVERIFY(box);
        *question = box->text();
        auto *no = qobject_cast<QPushButton *>(box->button(QDialogButtonBox::No));
        auto *yes = qobject_cast<QPushButton *>(box->button(QDialogButtonBox::Yes));
        *noIsDefault = no && yes && no->isDefault() && !yes->isDefault();
        if (button == QDialogButtonBox::Yes)
            answerBox(QDialogButtonBox::Ok, after);
        box->button(button) ? box->button(button)->click() : box->reject();
    });
}

} // namespace

// The settings page: loading writes nothing, each control stores its key,
// theme and accent changes are announced, and the three action buttons.
class TestSettingsPage final : public QObject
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
        i18n::set_language("en");
        m_config.reset();
        m_root.reset();
    }

    void loadingWritesNothing();
    void sliderAndSpinBoxBounds_data();
    void sliderAndSpinBoxBounds();
    void eachCheckBoxStoresItsKey_data();
    void eachCheckBoxStoresItsKey();
    void sliderAndSpinBoxStore();
    void pickingATheme_data();
    void pickingATheme();
    void accentDialog_data();
    void accentDialog();
    void languageSwitch();
    void localSignOutNeverMentionsDiscord();
    void resetBringsDefaults_data();
    void resetBringsDefaults();
    void clearLogsReportsTheCount();
    void signOutForgetsTheSession();
    void signOutAsksFirst_data();
    void signOutAsksFirst();
    void sliderShowsItsValue();
    void cardsKeepAReadableWidth();

private:
    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<ConfigManager> m_config;
};

void TestSettingsPage::loadingWritesNothing()
{
    m_config->update({{"animation_intensity", 0.1}, {"notification_duration_sec", 40}, {"theme", "ocean"},
                      {"language", "fr"}, {"hover_effects", false}, {"accent_color", "#123456"}});
    const QByteArray before = fileBytes(m_config->path());
    SettingsPage page(m_config.get());
    QSignalSpy themes(&page, &SettingsPage::theme_changed);
    QSignalSpy changes(&page, &SettingsPage::settings_changed);
    QCOMPARE(fileBytes(m_config->path()), before);
    QCOMPARE(page.theme_combo()->currentData().toString(), QString("ocean"));
    QCOMPARE(page.language_combo()->currentData().toString(), QString("fr"));
    QCOMPARE(page.language_combo()->currentText(), i18n::LANG_NAMES.value("fr"));
    QVERIFY(!page.check_box("hover_effects")->isChecked());
    QVERIFY(page.accent_preview()->styleSheet().contains("#123456"));
    QVERIFY(page.accent_preview()->styleSheet().contains("border: 1px solid rgba(255,255,255,0.2)"));
    QCOMPARE(page.theme_combo()->count(), 12);
    QCOMPARE(page.language_combo()->count(), 6);
    QCOMPARE(themes.count() + changes.count(), 0);
}

void TestSettingsPage::sliderAndSpinBoxBounds_data()
{
    QTest::addColumn<QVariant>("intensity");
    QTest::addColumn<QVariant>("seconds");
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("spin");
    QTest::newRow("0.55 shows 55") << QVariant(0.55) << QVariant(7) << 55 << 7;
    QTest::newRow("below the ranges") << QVariant(0.1) << QVariant(1) << 20 << 2;
    QTest::newRow("above the ranges") << QVariant(2.0) << QVariant(99) << 100 << 15;
    QTest::newRow("missing values use defaults") << QVariant() << QVariant() << 100 << 4;
}

void TestSettingsPage::sliderAndSpinBoxBounds()
{
    QFETCH(QVariant, intensity);
    QFETCH(QVariant, seconds);
    QFETCH(int, slider);
    QFETCH(int, spin);
    m_config->update({{"animation_intensity", intensity}, {"notification_duration_sec", seconds}});
    SettingsPage page(m_config.get());
    QCOMPARE(page.intensity_slider()->value(), slider);
    QCOMPARE(page.notify_duration()->value(), spin);
    QCOMPARE(m_config->get("animation_intensity"), intensity); // shown, not stored
}

void TestSettingsPage::eachCheckBoxStoresItsKey_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    const QList<QPair<const char *, const char *>> rows = {
        {"Use theme default accent when switching themes", "use_theme_accent"},
        {"Enable animations", "animations_enabled"},
        {"Page switch animations", "page_animations"},
        {"Hover effects on cards & buttons", "hover_effects"},
        {"Smooth scroll behaviour", "smooth_scroll"},
        {"Rounded corners", "rounded_corners"},
        {"Glow / shadow effects", "glow_effects"},
        {"Gradient mesh background", "background_effects"},
        {"Ask for confirmation before applying", "confirm_before_apply"},
        {"Automatically create value backups", "auto_backup"},
        {"Create System Restore Point before applying", "auto_restore_point"},
        {"Show detailed tweak output", "show_detailed_output"},
        {"Check administrator privileges on start", "check_admin_on_start"},
        {"Start minimized", "start_minimized"},
        {"Remember window size", "remember_window_size"},
        {"Show login screen on startup", "show_login"},
        {"Show welcome / tutorial on startup", "show_welcome"},
        {"Show “please wait” while main UI loads", "show_loading_message"},
    };
    for (const auto &row : rows)
        QTest::newRow(row.second) << QString(row.first) << QString(row.second);
}

void TestSettingsPage::eachCheckBoxStoresItsKey()
{
    QFETCH(QString, label);
    QFETCH(QString, key);
    SettingsPage page(m_config.get());
    QCheckBox *box = nullptr;
    for (QCheckBox *candidate : page.findChildren<QCheckBox *>())
        if (candidate->text().replace("&&", "&") == label) // a check box shows "&&" as "&"
            box = candidate;
    QVERIFY(box);
    const bool before = m_config->get(key).toBool();
    QCOMPARE(box->isChecked(), before);
    QSignalSpy changes(&page, &SettingsPage::settings_changed);
    box->click();
    QCOMPARE(m_config->get(key).toBool(), !before);
    QCOMPARE(changes.count(), 1);
    // The file holds it too, and language, theme and accent were not part of the update.
    ConfigManager reread;
    QCOMPARE(reread.get(key).toBool(), !before);
    QCOMPARE(reread.get("theme").toString(), QString("dark"));
}

void TestSettingsPage::sliderAndSpinBoxStore()
{
    SettingsPage page(m_config.get());
    page.intensity_slider()->setValue(30);
    QCOMPARE(m_config->get("animation_intensity").toDouble(), 0.3);
    page.notify_duration()->setValue(9);
    QCOMPARE(m_config->get("notification_duration_sec").toInt(), 9);
    QVERIFY(fileBytes(m_config->path()).contains("\"notification_duration_sec\": 9,")); // an integer
}

void TestSettingsPage::pickingATheme_data()
{
    QTest::addColumn<bool>("useThemeAccent");
    QTest::addColumn<QString>("accent");
    QTest::newRow("theme default accent") << true << "#818CF8";
    QTest::newRow("keep the stored accent") << false << "#123456";
}

void TestSettingsPage::pickingATheme()
{
    QFETCH(bool, useThemeAccent);
    QFETCH(QString, accent);
    m_config->update({{"use_theme_accent", useThemeAccent}, {"accent_color", "#123456"}});
    SettingsPage page(m_config.get());
    QSignalSpy themes(&page, &SettingsPage::theme_changed);
    page.theme_combo()->setCurrentIndex(page.theme_combo()->findData("midnight"));
    QCOMPARE(themes.count(), 1);
    QCOMPARE(themes.first().at(0).toString(), QString("midnight"));
    QCOMPARE(themes.first().at(1).toString(), accent);
    QCOMPARE(m_config->get("theme").toString(), QString("midnight"));
    QCOMPARE(m_config->get("accent_color").toString(), accent);
    QVERIFY(page.accent_preview()->styleSheet().contains(accent));
}

void TestSettingsPage::accentDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("cancel changes nothing") << false;
    QTest::newRow("a colour is stored in lower case") << true;
}

void TestSettingsPage::accentDialog()
{
    QFETCH(bool, accept);
    m_config->set("theme", "nord");
    SettingsPage page(m_config.get());
    QSignalSpy themes(&page, &SettingsPage::theme_changed);
    const QByteArray before = fileBytes(m_config->path());
    QString title;
    QColor start;
    when_modal([&](QWidget *w) {
        auto *dialog = qobject_cast<QColorDialog *>(w);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        start = dialog->currentColor();
        dialog->setCurrentColor(QColor(0xAB, 0xCD, 0xEF));
        accept ? dialog->accept() : dialog->reject();
    });
    page.accent_button()->click();
    QCOMPARE(title, QString("Accent color"));
    QCOMPARE(start, QColor("#3B82F6"));
    if (!accept) {
        QCOMPARE(themes.count(), 0);
        QCOMPARE(fileBytes(m_config->path()), before);
        return;
    }
    QCOMPARE(m_config->get("accent_color").toString(), QString("#abcdef"));
    QCOMPARE(themes.count(), 1);
    QCOMPARE(themes.first().at(0).toString(), QString("nord"));
    QCOMPARE(themes.first().at(1).toString(), QString("#abcdef"));
}

void TestSettingsPage::languageSwitch()
{
    SettingsPage page(m_config.get());
    QVERIFY(!page.restart_button()->isVisibleTo(&page)); // nothing to restart for yet
    QSignalSpy changes(&page, &SettingsPage::settings_changed);
    QSignalSpy themes(&page, &SettingsPage::theme_changed);
    page.language_combo()->setCurrentIndex(page.language_combo()->findData("de"));
    QCOMPARE(m_config->get("language").toString(), QString("de"));
    QCOMPARE(ConfigManager().get("language").toString(), QString("de"));
    QCOMPARE(i18n::get_language(), QString("de"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(themes.count(), 0);
    // The change says when it shows, in the language chosen.
    QCOMPARE(page.language_hint()->text(), i18n::STRINGS.value("de").value("language_restart"));
    // ... with the button that restarts at once, in that language too.
    QVERIFY(page.restart_button()->isVisibleTo(&page));
    QCOMPARE(page.restart_button()->text(), i18n::STRINGS.value("de").value("restart_now"));
    QSignalSpy restarts(&page, &SettingsPage::restart_requested);
    page.restart_button()->click();
    QCOMPARE(restarts.size(), 1);

    // A page built in German has its labels from the table, nouns intact.
    SettingsPage german(m_config.get());
    QStringList texts;
    for (QLabel *label : german.findChildren<QLabel *>())
        texts << label->text();
    for (QCheckBox *box : german.findChildren<QCheckBox *>())
        texts << box->text();
    for (const char *shown : {"Einstellungen", "Darstellung", "Design", "Akzentfarbe", "Animationen aktivieren",
                              "Hover-Effekte auf Karten && Schaltflächen"})
        QVERIFY2(texts.contains(QString::fromUtf8(shown)), shown);
    i18n::set_language("en");
}

void TestSettingsPage::resetBringsDefaults_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestSettingsPage::resetBringsDefaults()
{
    QFETCH(bool, yes);
    m_config->update({{"theme", "cyber"}, {"accent_color", "#00E5FF"}, {"animation_intensity", 0.4},
                      {"hover_effects", false}, {"language", "es"}, {"window_width", 1500}});
    i18n::set_language("es");
    SettingsPage page(m_config.get());
    QSignalSpy themes(&page, &SettingsPage::theme_changed);
    QString text;
    answerBox(yes ? QDialogButtonBox::Yes : QDialogButtonBox::No, &text);
    page.reset_button()->click();
    // In the language the program runs in, like every text of its own.
    QCOMPARE(text, QString::fromUtf8("Restablecer ajustes|¿Restablecer todos los ajustes a sus valores predeterminados?"));
    if (!yes) {
        QCOMPARE(themes.count(), 0);
        QCOMPARE(m_config->get("theme").toString(), QString("cyber"));
        QVERIFY(!page.check_box("hover_effects")->isChecked());
        return;
    }
    QCOMPARE(themes.count(), 1);
    QCOMPARE(themes.first().at(0).toString(), QString("dark"));
    QCOMPARE(themes.first().at(1).toString(), QString("#3B82F6"));
    QCOMPARE(m_config->get("window_width").toInt(), 1280); // keys the page does not show, too
    QCOMPARE(page.theme_combo()->currentData().toString(), QString("dark"));
    QCOMPARE(page.language_combo()->currentData().toString(), QString("en"));
    QCOMPARE(page.intensity_slider()->value(), 100);
    QVERIFY(page.check_box("hover_effects")->isChecked());
    QCOMPARE(i18n::get_language(), QString("es")); // the running language stays
}

void TestSettingsPage::clearLogsReportsTheCount()
{
    get_logger("Test").info("a line for the log file");
    QDir(log_dir()).mkpath(".");
    QFile extra(QDir(log_dir()).filePath("old.log"));
    QVERIFY(extra.open(QIODevice::WriteOnly));
    extra.close();
    const int files = QDir(log_dir()).entryList({"*.log"}, QDir::Files | QDir::Hidden).size();
    QVERIFY(files >= 1);
    SettingsPage page(m_config.get());
    QString text;
    answerBox(QDialogButtonBox::Ok, &text);
    page.clear_logs_button()->click();
    QCOMPARE(text, QString("Logs|Cleared %1 log file(s).").arg(files));
}

void TestSettingsPage::signOutForgetsTheSession()
{
    {
        auto user = std::make_shared<DiscordUser>();
        user->id = "1";
        user->username = "ann";
        SessionManager().save(user);
    }
    QVERIFY(QFile::exists(SessionManager::SESSION_PATH()));
    SettingsPage page(m_config.get());
    QString question, text;
    bool noIsDefault = false;
    answerSignOut(QDialogButtonBox::Yes, &question, &noIsDefault, &text);
    page.sign_out_button()->click();
    QCOMPARE(text, QString("Signed out|Signed out of Discord. The login screen shows at the next start."));
    QVERIFY(!QFile::exists(SessionManager::SESSION_PATH()));
    QVERIFY(!SessionManager().user());
}

void TestSettingsPage::localSignOutNeverMentionsDiscord()
{
    SessionManager().save(std::make_shared<LocalUser>(QStringLiteral("ann")));
    SettingsPage page(m_config.get());
    QCOMPARE(page.sign_out_button()->text(), QString("Sign out"));
    QSignalSpy signedOut(&page, &SettingsPage::signed_out); // the window then records changes as a guest's
    QString question, text;
    bool noIsDefault = false;
    answerSignOut(QDialogButtonBox::Yes, &question, &noIsDefault, &text);
    page.sign_out_button()->click();
    QCOMPARE(signedOut.size(), 1);
    QCOMPARE(text, QString("Signed out|Signed out. The login screen shows at the next start."));
    QVERIFY(!SessionManager().user());
}

void TestSettingsPage::signOutAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("yes signs out") << int(QDialogButtonBox::Yes) << true;
    QTest::newRow("no keeps the session") << int(QDialogButtonBox::No) << false;
    QTest::newRow("escape keeps the session") << int(QDialogButtonBox::NoButton) << false;
}

void TestSettingsPage::signOutAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, signedOut);
    i18n::set_language("de");
    SessionManager().save(std::make_shared<LocalUser>(QStringLiteral("ann")));
    SettingsPage page(m_config.get());
    QSignalSpy signals_(&page, &SettingsPage::signed_out);
    QString question, after;
    bool noIsDefault = false;
    answerSignOut(QDialogButtonBox::StandardButton(answer), &question, &noIsDefault, &after);
    page.sign_out_button()->click();
    QVERIFY(noIsDefault); // Enter on the question keeps the session
    QVERIFY2(question.startsWith(QString::fromUtf8("ann abmelden?")), qPrintable(question));
    QCOMPARE(signals_.size(), signedOut ? 1 : 0);
    QCOMPARE(bool(SessionManager().user()), !signedOut);
}

void TestSettingsPage::sliderShowsItsValue()
{
    m_config->set("animation_intensity", 0.55);
    SettingsPage page(m_config.get());
    QCOMPARE(page.intensity_label()->text(), QString("55 %"));
    page.intensity_slider()->setValue(80);
    QCOMPARE(page.intensity_label()->text(), QString("80 %"));
    QCOMPARE(page.intensity_slider()->accessibleDescription(), QString("80 %")); // a screen reader hears it too
}

void TestSettingsPage::cardsKeepAReadableWidth()
{
    SettingsPage page(m_config.get());
    page.resize(1920, 1080);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *content = page.findChild<QWidget *>("SettingsContent");
    QVERIFY(content);
    QTRY_COMPARE(content->width(), int(SettingsPage::MaxContentWidth));
    page.resize(700, 600); // a narrow window still uses all it has
    QTRY_VERIFY(content->width() < 700);
}

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
