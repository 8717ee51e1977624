#include "support/test_root.h"
#include "ui/widgets/avatar_label.h"
#include "ui/widgets/bottom_nav.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/sidebar.h"

#include <QEnterEvent>
#include <QLabel>
#include <QtTest>

namespace {

QStringList activeIds(const QStringList &ids, const std::function<QAbstractButton *(const QString &)> &button)
{
    QStringList active;
    for (const QString &id : ids) {
        if (button(id)->property("active").toString() == QLatin1String("true"))
            active << id;
    }
    return active;
}

// Pixels that carry the icon's colour (the background is left transparent).
int pixelsOf(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

const QStringList NAV_IDS = {"dashboard", "tweaks", "network", "history", "information", "profile", "settings"};
const QStringList SIDEBAR_IDS = {"dashboard", "tweaks", "information", "settings", "profile"};

} // namespace

// The bottom bar, its icon buttons and the hidden sidebar.
class TestNavigation final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(); }
    void cleanup() { m_root.reset(); }

    void barItemsInOrder();
    void barClickAndSetActive();
    void iconColourFollowsHoverAndActive();
    void everyIconPaints();
    void sidebarPagesAndClicks();
    void sidebarAdminStatus();
    void sidebarUser_data();
    void sidebarUser();
    void sidebarAccentTintsTheLogo();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestNavigation::barItemsInOrder()
{
    BottomNav bar;
    QCOMPARE(bar.objectName(), QString("BottomNav"));
    QCOMPARE(bar.height(), 62);
    const QStringList tooltips = {"Dashboard", "Tweaks", "Network / DNS", "History", "Information", "Profile", "Settings"};
    const QList<QAbstractButton *> buttons = bar.findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 7);
    for (int i = 0; i < NAV_IDS.size(); ++i) {
        QAbstractButton *button = bar.button(NAV_IDS.at(i));
        QVERIFY(button);
        QCOMPARE(button->toolTip(), tooltips.at(i));
        QCOMPARE(button->size(), QSize(48, 44));
    }
    // Left to right in the layout.
    bar.adjustSize();
    for (int i = 1; i < NAV_IDS.size(); ++i)
        QVERIFY(bar.button(NAV_IDS.at(i - 1))->x() < bar.button(NAV_IDS.at(i))->x());
    QCOMPARE(activeIds(NAV_IDS, [&](const QString &id) { return bar.button(id); }), QStringList{"dashboard"});
}

void TestNavigation::barClickAndSetActive()
{
    BottomNav bar;
    QSignalSpy changed(&bar, &BottomNav::page_changed);
    const auto active = [&] { return activeIds(NAV_IDS, [&](const QString &id) { return bar.button(id); }); };
    QTest::mouseClick(bar.button("network"), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QString("network"));
    QCOMPARE(active(), QStringList{"network"});
    bar.set_active("tweaks");
    QCOMPARE(active(), QStringList{"tweaks"});
    bar.set_active("nowhere");
    QCOMPARE(active(), QStringList{});
    QCOMPARE(changed.count(), 1); // set_active never signals
}

void TestNavigation::iconColourFollowsHoverAndActive()
{
    BottomNav bar;
    auto *button = qobject_cast<IconButton *>(bar.button("profile"));
    QVERIFY(button);
    QCOMPARE(button->icon_color(), QColor("#A3A3A3"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(button, &enter);
    QCOMPARE(button->icon_color(), QColor("#E5E5E5"));
    QImage hovered = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(pixelsOf(hovered, QColor("#E5E5E5")) > 5);
    bar.set_active("profile");
    QCOMPARE(button->icon_color(), QColor("#FFFFFF"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    QCOMPARE(button->icon_color(), QColor("#FFFFFF"));
    bar.set_active("dashboard");
    QCOMPARE(button->icon_color(), QColor("#A3A3A3"));
}

void TestNavigation::everyIconPaints()
{
    BottomNav bar;
    bar.set_active("nowhere");
    for (const QString &id : NAV_IDS) {
        const QImage image = bar.button(id)->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(pixelsOf(image, QColor("#A3A3A3")) > 5, qPrintable(id));
    }
}

void TestNavigation::sidebarPagesAndClicks()
{
    Sidebar sidebar;
    QCOMPARE(sidebar.objectName(), QString("Sidebar"));
    QCOMPARE(sidebar.width(), 230);
    QVERIFY(!sidebar.button("network"));
    const QStringList labels = {"Dashboard", "Apply Tweaks", "Information", "Settings", "Profile"};
    for (int i = 0; i < SIDEBAR_IDS.size(); ++i) {
        QAbstractButton *button = sidebar.button(SIDEBAR_IDS.at(i));
        QCOMPARE(button->text(), "  " + labels.at(i));
        QCOMPARE(button->objectName(), QString("SidebarButton"));
    }
    const auto active = [&] { return activeIds(SIDEBAR_IDS, [&](const QString &id) { return sidebar.button(id); }); };
    QCOMPARE(active(), QStringList{"dashboard"});
    QSignalSpy changed(&sidebar, &Sidebar::page_changed);
    QTest::mouseClick(sidebar.button("settings"), Qt::LeftButton);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QString("settings"));
    QCOMPARE(active(), QStringList{"settings"});
    sidebar.set_active("network"); // no such button: nothing stays active
    QCOMPARE(active(), QStringList{});
}

void TestNavigation::sidebarAdminStatus()
{
    Sidebar sidebar;
    QVERIFY(sidebar.admin_label()->text().isEmpty());
    sidebar.set_admin_status(true);
    QCOMPARE(sidebar.admin_label()->text(), QString("● Administrator"));
    QCOMPARE(sidebar.admin_label()->styleSheet(), QString("color: #22C55E;"));
    sidebar.set_admin_status(false);
    QCOMPARE(sidebar.admin_label()->text(), QString("○ Standard User"));
    QCOMPARE(sidebar.admin_label()->styleSheet(), QString("color: #F59E0B;"));
}

void TestNavigation::sidebarUser_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("letter");
    QTest::newRow("display name and handle") << "Ann" << "ann_l" << "Ann" << "@ann_l" << "A";
    QTest::newRow("only a user name") << "" << "zed" << "zed" << "@zed" << "Z";
    QTest::newRow("nothing is nobody") << "" << "" << "Guest" << "Not signed in" << "?";
    QTest::newRow("no letter in the name") << "***" << "" << "***" << "Signed in" << "?";
}

void TestNavigation::sidebarUser()
{
    QFETCH(QString, display);
    QFETCH(QString, username);
    QFETCH(QString, name);
    QFETCH(QString, sub);
    QFETCH(QString, letter);
    Sidebar sidebar;
    QCOMPARE(sidebar.name_label()->text(), QString("Guest"));
    QCOMPARE(sidebar.sub_label()->text(), QString("Not signed in"));
    sidebar.set_user(display, username);
    QCOMPARE(sidebar.name_label()->text(), name);
    QCOMPARE(sidebar.sub_label()->text(), sub);
    QCOMPARE(sidebar.avatar()->text(), letter);
}

void TestNavigation::sidebarAccentTintsTheLogo()
{
    Sidebar sidebar; // no assets: the logo is an accent disc
    const auto centre = [&] {
        const QImage image = sidebar.logo_label()->pixmap().toImage();
        return image.pixelColor(4, 16);
    };
    QCOMPARE(sidebar.logo_label()->pixmap().size(), QSize(32, 32));
    QCOMPARE(centre(), QColor("#3B82F6"));
    sidebar.set_accent("#10B981");
    QCOMPARE(sidebar.accent(), QString("#10B981"));
    QCOMPARE(centre(), QColor("#10B981"));
}

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
