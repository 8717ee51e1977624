#include "auth/discord_user.h"
#include "auth/google_user.h"
#include "auth/local_user.h"
#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "support/modal.h"
#include "support/test_root.h"
#include "ui/main_window.h"
#include "ui/pages/profile_page.h"
#include "ui/pages/settings_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/theme_contrast.h"
#include "ui/theme_manager.h"
#include "ui/widgets/avatar_label.h"
#include "ui/widgets/bottom_nav.h"
#include "ui/widgets/chrome_shadow.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/profile_chip.h"
#include "ui/widgets/sidebar.h"
#include "ui/widgets/tweak_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

namespace {

int liveOverlays(const QWidget &window)
{
    int n = 0;
    for (QWidget *w : window.findChildren<QWidget *>("ThemeOverlay", Qt::FindDirectChildrenOnly))
        n += w->isVisible() ? 1 : 0;
    return n;
}

// The chrome's shadows that are shown, just below their pieces and around them.
int shadows(const QWidget &window)
{
    int n = 0;
    for (ChromeShadow *shadow : window.findChildren<ChromeShadow *>(Qt::FindDirectChildrenOnly)) {
        const QWidget *piece = shadow->target();
        const QRect around = piece->geometry().adjusted(-ChromeShadow::Reach, -ChromeShadow::Reach + ChromeShadow::Drop,
                                                        ChromeShadow::Reach, ChromeShadow::Reach + ChromeShadow::Drop);
        const QObjectList &order = window.children();
        if (shadow->isVisible() && shadow->geometry() == around && order.indexOf(shadow) == order.indexOf(piece) - 1)
            ++n;
    }
    return n;
}

} // namespace

// The finished main window: page switches and their fade, the chrome glide,
// theme cross-fades, toasts, the user profile and the administrator offer.
class TestMainWindowChrome final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        qputenv("TOVIK_SIM_ELEVATED", "1");
        m_config = std::make_unique<ConfigManager>();
        m_session = std::make_unique<SessionManager>();
    }
    void cleanup()
    {
        qunsetenv("TOVIK_SIM_ELEVATED");
        m_session.reset();
        m_config.reset();
        m_root.reset();
    }

    void chromeSitsAtTheBottom();
    void tweaksPageLiftsTheChrome();
    void withoutAnimationsEverythingJumps();
    void durationsFollowIntensity_data();
    void durationsFollowIntensity();
    void pageFadeEndsWithoutEffect();
    void twoThemeChangesEndInTheSecond();
    void themeChangeFromTheSettingsPage();
    void narrowWindowKeepsTheBarAtEight();
    void toastDurations_data();
    void toastDurations();
    void pictureAddress_data();
    void pictureAddress();
    void userProfileFillsChromeAndPage();
    void bottomBarSwitchesPages();
    void adminOfferAtStartAndFromTheButton();
    void lookSettingsChangeTheSheetAndChrome();

private:
    std::unique_ptr<MainWindow> window()
    {
        auto w = std::make_unique<MainWindow>(m_config.get(), m_session.get());
        w->show();
        QCoreApplication::processEvents(); // the zero-delay positioning
        return w;
    }

    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<ConfigManager> m_config;
    std::unique_ptr<SessionManager> m_session;
};

void TestMainWindowChrome::chromeSitsAtTheBottom()
{
    auto w = window();
    QCOMPARE(w->size(), QSize(1280, 800));
    QVERIFY(w->sidebar()->isHidden());
    QCOMPARE(w->sidebar()->maximumWidth(), 0);
    QCOMPARE(w->admin_button()->text(), QString("Running as Administrator"));
    QVERIFY(!w->admin_button()->isEnabled());
    QCOMPARE(w->sidebar()->admin_label()->text(), QString("● Administrator"));
    QCOMPARE(w->current_page_id(), QString("dashboard"));
    QVERIFY(!w->chrome_lifted());
    BottomNav *bar = w->bottom_nav();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->width() >= 300);
    QCOMPARE(bar->pos(), QPoint((1280 - bar->width()) / 2, 800 - 62 - 18));
    QCOMPARE(w->profile_chip()->pos(), QPoint(18, 800 - 56 - 18));
    w->resize(1000, 700);
    QCOMPARE(bar->pos(), QPoint((1000 - bar->width()) / 2, 700 - 62 - 18));
}

void TestMainWindowChrome::tweaksPageLiftsTheChrome()
{
    auto w = window();
    BottomNav *bar = w->bottom_nav();
    w->switch_page("tweaks");
    QVERIFY(w->chrome_lifted());
    QCOMPARE(w->position_animations().size(), 2);
    for (const auto &anim : w->position_animations()) {
        QCOMPARE(anim->duration(), 420);
        QCOMPARE(anim->easingCurve().type(), QEasingCurve::OutCubic);
    }
    QTRY_COMPARE(w->profile_chip()->pos(), QPoint(18, 8));
    QTRY_COMPARE(bar->pos(), QPoint((1280 - bar->width()) / 2, 8));

    w->switch_page("network"); // back down
    QVERIFY(!w->chrome_lifted());
    QTRY_COMPARE(bar->pos(), QPoint((1280 - bar->width()) / 2, 800 - 62 - 18));
    QTRY_COMPARE(w->profile_chip()->pos(), QPoint(18, 800 - 56 - 18));

    const int glides = w->position_animations().size();
    w->switch_page("settings"); // neither is the tweaks page: nothing glides
    QCOMPARE(w->position_animations().size(), glides);
    QCOMPARE(bar->pos(), QPoint((1280 - bar->width()) / 2, 800 - 62 - 18));
}

void TestMainWindowChrome::withoutAnimationsEverythingJumps()
{
    m_config->set("animations_enabled", false);
    auto w = window();
    w->switch_page("tweaks");
    QCOMPARE(w->position_animations().size(), 0);
    QCOMPARE(w->bottom_nav()->y(), 8);
    QCOMPARE(w->profile_chip()->pos(), QPoint(18, 8));
    QVERIFY(!w->page_animation());
    QVERIFY(!w->page("tweaks")->graphicsEffect());
    QCOMPARE(w->page_stack()->currentWidget(), w->page("tweaks"));
    w->on_theme_changed("ocean", "#14B8A6");
    QVERIFY(!w->theme_overlay());
    QCOMPARE(w->theme()->theme_id(), QString("ocean"));
    QVERIFY(w->theme_sheet().contains("#14B8A6"));
    QCOMPARE(m_config->get("theme").toString(), QString("ocean"));
}

void TestMainWindowChrome::durationsFollowIntensity_data()
{
    QTest::addColumn<QVariant>("intensity");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("fadeIn");
    QTest::addColumn<int>("fadeOut");
    QTest::newRow("0.5 keeps the floors") << QVariant(0.5) << 180 << 120 << 160;
    QTest::newRow("2.0") << QVariant(2.0) << 640 << 360 << 520;
    QTest::newRow("0 counts as 1") << QVariant(0.0) << 320 << 180 << 260;
    QTest::newRow("null counts as 1") << QVariant() << 320 << 180 << 260;
}

void TestMainWindowChrome::durationsFollowIntensity()
{
    QFETCH(QVariant, intensity);
    QFETCH(int, page);
    QFETCH(int, fadeIn);
    QFETCH(int, fadeOut);
    m_config->set("animation_intensity", intensity);
    auto w = window();
    w->switch_page("profile");
    QVERIFY(w->page_animation());
    QCOMPARE(w->page_animation()->duration(), page);
    w->on_theme_changed("nord", "#88C0D0");
    QVERIFY(w->theme_fade_in());
    QCOMPARE(w->theme_fade_in()->duration(), fadeIn);
    QTRY_VERIFY(w->theme_fade_out());
    QCOMPARE(w->theme_fade_out()->duration(), fadeOut);
    QTRY_VERIFY(!w->theme_overlay());
}

void TestMainWindowChrome::pageFadeEndsWithoutEffect()
{
    auto w = window();
    w->switch_page("information");
    QWidget *page = w->page("information");
    QCOMPARE(w->page_stack()->currentWidget(), page);
    QVERIFY(qobject_cast<QGraphicsOpacityEffect *>(page->graphicsEffect()));
    QTRY_VERIFY(!page->graphicsEffect());
    // A switch during a fade ends that fade's effect at once.
    w->switch_page("settings");
    w->switch_page("profile");
    QVERIFY(!w->page("settings")->graphicsEffect());
    QCOMPARE(w->current_page_id(), QString("profile"));
}

void TestMainWindowChrome::twoThemeChangesEndInTheSecond()
{
    auto w = window();
    QStringList seenThemes;
    w->on_theme_changed("crimson", "#F43F5E");
    QCOMPARE(liveOverlays(*w), 1);
    QVERIFY(w->theme_overlay()->geometry() == w->rect());
    w->on_theme_changed("emerald", "#10B981");
    QCOMPARE(liveOverlays(*w), 1);
    // Watch every step: the first change must never show on its own.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] { seenThemes << w->theme()->theme_id(); });
    watch.start(5);
    QTRY_VERIFY(!w->theme_overlay());
    watch.stop();
    QCOMPARE(w->theme()->theme_id(), QString("emerald"));
    QVERIFY(!seenThemes.contains("crimson"));
    QCOMPARE(m_config->get("theme").toString(), QString("emerald"));
    QCOMPARE(w->sidebar()->accent(), QString("#10B981"));
    QCOMPARE(liveOverlays(*w), 0);
}

void TestMainWindowChrome::themeChangeFromTheSettingsPage()
{
    m_config->set("animations_enabled", false);
    auto w = window();
    auto *settings = qobject_cast<SettingsPage *>(w->page("settings"));
    QVERIFY(settings);
    settings->theme_combo()->setCurrentIndex(settings->theme_combo()->findData("light"));
    QCOMPARE(w->theme()->theme_id(), QString("light"));
    QCOMPARE(w->theme()->accent(), QString("#2563EB"));
    const QString sheet = w->theme()->build_stylesheet();
    QVERIFY(sheet.contains("#F8FAFC")); // the light gradient
    QCOMPARE(w->theme_sheet(), sheet);
    // The window carries no sheet: its parts do, the page on screen at once
    // and the pages out of sight in the turns after.
    QVERIFY(w->styleSheet().isEmpty());
    // The chrome carries the rules that can style its widgets, in the sheet's order.
    const QString bar = w->bottom_nav()->styleSheet();
    QVERIFY(bar.contains("#BottomNav, #ProfileChip { background: rgba(255, 255, 255, 0.96);"));
    QVERIFY(bar.contains("IconButton:hover"));
    QVERIFY(!bar.contains("#GlassCard") && !bar.contains("QComboBox"));
    QVERIFY(bar.indexOf("QWidget {") < bar.indexOf("IconButton {"));
    QCOMPARE(w->page("dashboard")->styleSheet(), sheet);
    QVERIFY(w->page("tweaks")->styleSheet() != sheet);
    // Out of sight, the tweaks page takes the sheet and then its mended colours
    // (its greys would not read on white) while the window is idle.
    auto *tweaks = qobject_cast<TweaksPage *>(w->page("tweaks"));
    QTRY_VERIFY(!tweaks->made_cards().isEmpty());
    QTRY_COMPARE(tweaks->styleSheet(), sheet);
    QTRY_VERIFY(theme_contrast::is_mended(tweaks->made_cards().first()->description_label()));
    w->switch_page("tweaks");
    QCOMPARE(w->page("tweaks")->styleSheet(), sheet);
    // It paints the theme's background itself, and its own dialogs take the sheet.
    QCOMPARE(w->grab().toImage().pixelColor(0, 0), QColor("#F8FAFC"));
    QDialog dialog(w.get());
    dialog.ensurePolished();
    QCOMPARE(dialog.styleSheet(), sheet);
}

void TestMainWindowChrome::narrowWindowKeepsTheBarAtEight()
{
    auto w = window();
    w->setMinimumSize(0, 0);
    w->resize(250, 600);
    if (w->width() > w->bottom_nav()->width())
        QSKIP("the window cannot be made narrower than the bar here");
    QCOMPARE(w->bottom_nav()->x(), 8);
}

void TestMainWindowChrome::toastDurations_data()
{
    QTest::addColumn<QVariant>("seconds");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("ms");
    QTest::newRow("success by default") << QVariant() << "success" << 4000;
    QTest::newRow("info by default") << QVariant() << "info" << 3200;
    QTest::newRow("error by default") << QVariant() << "error" << 3200;
    QTest::newRow("unknown level") << QVariant(4) << "debug" << 3200;
    QTest::newRow("10 s success") << QVariant(10) << "success" << 10000;
    QTest::newRow("10 s warning") << QVariant(10) << "warning" << 8000;
    QTest::newRow("out of range") << QVariant(99) << "success" << 15000;
}

void TestMainWindowChrome::toastDurations()
{
    QFETCH(QVariant, seconds);
    QFETCH(QString, level);
    QFETCH(int, ms);
    m_config->set("notification_duration_sec", seconds);
    auto w = window();
    QCOMPARE(w->toast_duration(level), ms);
}

void TestMainWindowChrome::pictureAddress_data()
{
    QTest::addColumn<UserPtr>("user");
    QTest::addColumn<QString>("url");
    auto numeric = std::make_shared<GoogleUser>();
    numeric->id = QString::number(quint64(5) << 22 | 12345); // (id >> 22) % 6 == 5
    QTest::newRow("numeric id, no picture") << UserPtr(numeric) << DiscordUser::CDN_BASE + "/embed/avatars/5.png";
    QTest::newRow("local sign-in") << UserPtr(std::make_shared<LocalUser>("ann")) << "";
    auto withPicture = std::make_shared<GoogleUser>();
    withPicture->avatar = "https://example.org/p.png";
    QTest::newRow("own address") << UserPtr(withPicture) << "https://example.org/p.png";
    auto animated = std::make_shared<DiscordUser>();
    animated->id = "42";
    animated->avatar = "a_hash";
    QTest::newRow("animated Discord avatar") << UserPtr(animated)
                                             << DiscordUser::CDN_BASE + "/avatars/42/a_hash.gif?size=256";
}

void TestMainWindowChrome::pictureAddress()
{
    QFETCH(UserPtr, user);
    QFETCH(QString, url);
    QCOMPARE(MainWindow::user_picture(*user).value_or(QString()), url);
}

void TestMainWindowChrome::userProfileFillsChromeAndPage()
{
    auto w = window();
    w->set_user_profile({}); // nothing for no user
    QCOMPARE(w->profile_chip()->name_label()->text(), QString("Guest"));
    auto user = std::make_shared<LocalUser>("zoe@example.org");
    m_session->set_user(user);
    w->set_user_profile(user);
    QCOMPARE(w->profile_chip()->name_label()->text(), QString("zoe"));
    QCOMPARE(w->profile_chip()->sub_label()->text(), QString("@zoe"));
    QCOMPARE(w->profile_chip()->avatar()->text(), QString("Z"));
    QCOMPARE(w->sidebar()->name_label()->text(), QString("zoe"));
    auto *profile = qobject_cast<ProfilePage *>(w->page("profile"));
    QCOMPARE(profile->name_label()->text(), QString("zoe"));
    QCOMPARE(profile->provider_label()->text(), QString("Signed in with Local"));
    QCOMPARE(w->profile_chip()->pos(), QPoint(18, 800 - 56 - 18));

    // The tweaks page's batch summary reaches the profile page's history.
    auto *tweaks = qobject_cast<TweaksPage *>(w->page("tweaks"));
    tweaks->show_result({{{"a", "A", true, "m"}, {"b", "B", true, "m"}}});
    QCOMPARE(profile->history().size(), 1);
    QVERIFY(profile->history().first().endsWith("] Applied 2 tweaks"));

    // A window built with a signed-in session shows the user at once.
    MainWindow second(m_config.get(), m_session.get());
    QCOMPARE(second.profile_chip()->name_label()->text(), QString("zoe"));
}

void TestMainWindowChrome::bottomBarSwitchesPages()
{
    m_config->set("animations_enabled", false);
    auto w = window();
    QTest::mouseClick(w->bottom_nav()->button("settings"), Qt::LeftButton);
    QCOMPARE(w->current_page_id(), QString("settings"));
    QCOMPARE(w->page_stack()->currentWidget(), w->page("settings"));
    QCOMPARE(w->sidebar()->button("settings")->property("active").toString(), QString("true"));
    QTest::mouseClick(w->bottom_nav()->button("network"), Qt::LeftButton);
    QCOMPARE(w->current_page_id(), QString("network"));
    // The sidebar has no network entry: none of its buttons stays active.
    for (const auto &page : Sidebar::PAGES())
        QCOMPARE(w->sidebar()->button(page.first)->property("active").toString(), QString("false"));
    w->switch_page("information"); // from the window: the bar follows
    QCOMPARE(w->bottom_nav()->button("information")->property("active").toString(), QString("true"));
}

void TestMainWindowChrome::adminOfferAtStartAndFromTheButton()
{
    qunsetenv("TOVIK_SIM_ELEVATED");
    m_config->update({{"window_width", 1000}, {"window_height", 700}});
    QRect dialogAt;
    QSize windowSize;
    int offers = 0;
    const auto reject = [&](QWidget *dialog) {
        ++offers;
        dialogAt = dialog->geometry();
        windowSize = dialog->parentWidget()->window()->size();
        static_cast<QDialog *>(dialog)->reject();
    };
    when_modal(reject);
    MainWindow w(m_config.get(), m_session.get());
    QCOMPARE(offers, 0); // not before the window is on screen
    w.show();
    QTRY_COMPARE(offers, 1);
    QCOMPARE(windowSize, QSize(1000, 700));
    QCOMPARE(dialogAt.x(), w.geometry().x() + (1000 - 460) / 2); // centred on the visible window
    w.hide();
    w.show();
    QTest::qWait(100);
    QCOMPARE(offers, 1); // one offer per start
    QCOMPARE(w.admin_button()->text(), QString("Run as Administrator"));
    QCOMPARE(w.sidebar()->admin_label()->text(), QString("○ Standard User"));
    when_modal(reject);
    w.admin_button()->click();
    QCOMPARE(offers, 2);

    m_config->set("check_admin_on_start", false);
    MainWindow quiet(m_config.get(), m_session.get());
    quiet.show();
    QTest::qWait(100);
    QCOMPARE(offers, 2);
}

void TestMainWindowChrome::lookSettingsChangeTheSheetAndChrome()
{
    m_config->set("animations_enabled", false);
    auto w = window();
    const QString standard = w->theme()->build_stylesheet();
    QCOMPARE(w->theme_sheet(), standard);
    QCOMPARE(shadows(*w), 2);
    auto *settings = qobject_cast<SettingsPage *>(w->page("settings"));

    settings->check_box("hover_effects")->click();
    QVERIFY(!w->theme_sheet().contains(":hover"));
    QVERIFY(standard.contains("#GlassCard:hover"));
    settings->check_box("rounded_corners")->click();
    QVERIFY(!w->theme_sheet().contains("border-radius: 18px"));
    QVERIFY(w->theme_sheet().contains("#GlassCard { background: rgba(24, 24, 28, 0.88); border: 1px solid "
                                     "rgba(255, 255, 255, 0.07); border-radius: 0px; }"));
    QVERIFY(w->bottom_nav()->styleSheet().contains("border-radius: 0px"));
    QVERIFY(w->profile_chip()->styleSheet().contains("border-radius: 0px"));
    settings->check_box("background_effects")->click();
    QVERIFY(!w->theme_sheet().contains("qlineargradient(x1:0, y1:0, x2:1, y2:1"));
    QVERIFY(w->theme_sheet().contains("#WelcomeWindow { background: #08080A; }"));
    settings->check_box("glow_effects")->click();
    QCOMPARE(shadows(*w), 0);

    // All back on: exactly the standard sheet again.
    for (QCheckBox *box : {settings->check_box("hover_effects"), settings->check_box("rounded_corners"), settings->check_box("background_effects"), settings->check_box("glow_effects")})
        box->click();
    QCOMPARE(w->theme_sheet(), standard);
    QCOMPARE(shadows(*w), 2);
}

QTEST_MAIN(TestMainWindowChrome)
#include "tst_main_window_chrome.moc"
