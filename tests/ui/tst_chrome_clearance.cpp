#include "auth/local_user.h"
#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/i18n.h"
#include "support/test_root.h"
#include "ui/main_window.h"
#include "ui/pages/history_page.h"
#include "ui/pages/tweaks_page.h"
#include "ui/widgets/batch_details.h"
#include "ui/widgets/bottom_nav.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/notification_banner.h"
#include "ui/widgets/notification_manager.h"
#include "ui/widgets/profile_chip.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QtTest>

namespace {

bool is_control(const QWidget *w)
{
    if (qobject_cast<const QScrollBar *>(w))
        return false;
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSlider *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w);
}

// The part of w the user can see, in window coordinates (clipped by every parent).
QRect seen_rect(const QWidget *w, const QWidget *window)
{
    QRect rect(w->mapTo(window, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        rect &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return rect;
}

bool inside_scroll_area(const QWidget *w, const QWidget *page)
{
    for (const QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget()) {
        if (qobject_cast<const QScrollArea *>(p))
            return true;
    }
    return false;
}

QString describe(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

} // namespace

// Nothing the user can press hides under the floating chrome or a toast, at
// the smallest and the usual window size.
class TestChromeClearance final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        qputenv("TOVIK_SIM_ELEVATED", "1");
        m_config = std::make_unique<ConfigManager>();
        m_config->set("animations_enabled", false);
        m_session = std::make_unique<SessionManager>();
    }
    void cleanup()
    {
        i18n::set_language(QStringLiteral("en"));
        qunsetenv("TOVIK_SIM_ELEVATED");
        m_session.reset();
        m_config.reset();
        m_root.reset();
    }

    void everyControlScrollsClear_data();
    void everyControlScrollsClear();
    void longNameKeepsTheChipBesideTheBar_data();
    void longNameKeepsTheChipBesideTheBar();
    void toastsStayOffTheControls_data();
    void toastsStayOffTheControls();
    void historyActionsClearAtRest_data();
    void historyActionsClearAtRest();

private:
    std::unique_ptr<MainWindow> window(QSize size)
    {
        // German's longer words are where a layout runs out of room first.
        QFETCH(QString, language);
        i18n::set_language(language);
        m_config->update({{"window_width", size.width()}, {"window_height", size.height()}, {"language", language}});
        auto w = std::make_unique<MainWindow>(m_config.get(), m_session.get());
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        QCoreApplication::processEvents();
        return w;
    }
    static void sizes()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const char *language : {"en", "de"}) {
            QTest::newRow(qPrintable(QStringLiteral("1280x800 %1").arg(language))) << QSize(1280, 800) << language;
            QTest::newRow(qPrintable(QStringLiteral("900x600 %1").arg(language))) << QSize(900, 600) << language;
        }
    }

    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<ConfigManager> m_config;
    std::unique_ptr<SessionManager> m_session;
};

void TestChromeClearance::everyControlScrollsClear_data()
{
    sizes();
}

void TestChromeClearance::everyControlScrollsClear()
{
    QFETCH(QSize, size);
    auto w = window(size);
    QVERIFY(w);
    if (w->size() != size) {
        // Name the page whose layout asks for more room than the window has.
        for (const QString &id : MainWindow::PAGE_IDS())
            qWarning("%s needs %dx%d", qPrintable(id), w->page(id)->minimumSizeHint().width(),
                     w->page(id)->minimumSizeHint().height());
    }
    QCOMPARE(w->size(), size);
    int checked = 0;
    for (const QString &id : MainWindow::PAGE_IDS()) {
        w->switch_page(id);
        QWidget *page = w->page(id);
        // Cards and lists arrive over a few turns of the event loop.
        QTest::qWait(id == QLatin1String("tweaks") ? 1500 : 200);
        page->layout()->activate();
        for (QScrollArea *scroll : page->findChildren<QScrollArea *>()) {
            if (scroll->widget() && scroll->widget()->layout())
                scroll->widget()->layout()->activate();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        }
        QCoreApplication::processEvents();
        const QRect bar = w->bottom_nav()->geometry();
        const QRect chip = w->profile_chip()->geometry();
        for (QWidget *control : page->findChildren<QWidget *>()) {
            if (!is_control(control) || !control->isVisibleTo(w.get()) || !control->isEnabled())
                continue;
            const QRect seen = seen_rect(control, w.get());
            if (seen.isEmpty())
                continue; // scrolled out of view above
            ++checked;
            QVERIFY2(!seen.intersects(bar), qPrintable(id + ": under the bar: " + describe(control)));
            QVERIFY2(!seen.intersects(chip), qPrintable(id + ": under the chip: " + describe(control)));
        }
    }
    QVERIFY(checked > 20); // the walk saw the pages' controls
}

void TestChromeClearance::longNameKeepsTheChipBesideTheBar_data()
{
    sizes();
}

void TestChromeClearance::longNameKeepsTheChipBesideTheBar()
{
    QFETCH(QSize, size);
    auto w = window(size);
    QVERIFY(w);
    const QString name = QStringLiteral("Maximilian Alexander von Hohenberg-Wittelsbach the Third");
    w->set_user_profile(std::make_shared<LocalUser>(name));
    for (const QString &id : {QStringLiteral("dashboard"), QStringLiteral("tweaks")}) {
        w->switch_page(id);
        QCoreApplication::processEvents();
        const QRect chip = w->profile_chip()->geometry();
        QVERIFY2(chip.right() + MainWindow::ChromeGap <= w->bottom_nav()->x(), qPrintable(id));
        QVERIFY(w->profile_chip()->name_label()->text().endsWith(QChar(0x2026)));
        QCOMPARE(w->profile_chip()->toolTip(), name);
    }
}

void TestChromeClearance::toastsStayOffTheControls_data()
{
    sizes();
}

void TestChromeClearance::toastsStayOffTheControls()
{
    QFETCH(QSize, size);
    auto w = window(size);
    QVERIFY(w);
    for (const QString &id : MainWindow::PAGE_IDS()) {
        w->switch_page(id);
        QTest::qWait(id == QLatin1String("tweaks") ? 800 : 50);
        if (auto *tweaks = qobject_cast<TweaksPage *>(w->page(id))) {
            // A batch's results, with their button: one line first, then six
            // (the panel grows just before the toast, as after a real batch).
            tweaks->findChild<BatchDetails *>()->show_results({QString::fromUtf8("✓ Name — ok")}, 1, 0);
            w->notify(QStringLiteral("An earlier toast"), QStringLiteral("success"));
            QTest::qWait(50);
            const QStringList six(6, QString::fromUtf8("✓ Name — ok"));
            tweaks->findChild<BatchDetails *>()->show_results(six, 6, 0);
        }
        w->notify(QStringLiteral("A toast on %1").arg(id), QStringLiteral("warning"));
        w->notify(QStringLiteral("A second, longer toast so that the stack grows on %1").arg(id), QStringLiteral("info"));
        QTest::qWait(30); // every panel at its final size before measuring
        w->notifications()->container()->layout()->activate();
        QList<QWidget *> keepClear = {w->bottom_nav(), w->profile_chip(), w->admin_button()};
        // Controls outside the scrolling content: header buttons, search field, pickers.
        for (QWidget *control : w->page(id)->findChildren<QWidget *>()) {
            if (is_control(control) && control->isVisibleTo(w.get()) && !inside_scroll_area(control, w->page(id)))
                keepClear << control;
        }
        if (auto *tweaks = qobject_cast<TweaksPage *>(w->page(id)))
            keepClear << tweaks->findChild<BatchDetails *>(); // the results are read while the toasts show
        for (NotificationBanner *banner : w->notifications()->banners()) {
            const QRect toast(banner->mapTo(w.get(), QPoint(0, 0)), banner->size());
            for (QWidget *control : std::as_const(keepClear)) {
                QVERIFY2(!toast.intersects(seen_rect(control, w.get())),
                         qPrintable(id + ": a toast covers " + describe(control)));
            }
        }
        const QList<NotificationBanner *> shown = w->notifications()->banners();
        for (NotificationBanner *banner : shown)
            w->notifications()->drop(banner);
    }
}

void TestChromeClearance::historyActionsClearAtRest_data()
{
    sizes();
}

// History's Undo and Reload are pressed where the page opens, not only once
// it is scrolled to its end.
void TestChromeClearance::historyActionsClearAtRest()
{
    QFETCH(QSize, size);
    auto w = window(size);
    QVERIFY(w);
    w->switch_page(QStringLiteral("history"));
    auto *history = qobject_cast<HistoryPage *>(w->page(QStringLiteral("history")));
    QVERIFY(history);
    QTest::qWait(100);
    for (QScrollArea *scroll : history->findChildren<QScrollArea *>())
        scroll->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QList<QPushButton *> actions{history->undo_button()};
    for (QPushButton *button : history->findChildren<QPushButton *>())
        if (button->text() == i18n::t(QStringLiteral("hist_reload")))
            actions << button;
    QCOMPARE(actions.size(), 2);
    for (QPushButton *button : std::as_const(actions)) {
        const QRect seen = seen_rect(button, w.get());
        QCOMPARE(seen.size(), button->size()); // wholly in sight
        for (QWidget *chrome : {static_cast<QWidget *>(w->bottom_nav()), static_cast<QWidget *>(w->profile_chip())})
            QVERIFY2(!seen.intersects(chrome->geometry()), qPrintable(describe(button)));
    }
}

QTEST_MAIN(TestChromeClearance)
#include "tst_chrome_clearance.moc"
