// Every text a page shows, read off the rendered window in each of the twelve
// themes: the text's colour from the widget's palette (where the style sheet
// puts it), the colour behind it from the picture, and their contrast against
// what the text's size needs (body 4.5:1, captions and large headings 3:1).
#include "auth/session_manager.h"
#include "core/config_manager.h"
#include "core/i18n.h"
#include "support/screen_shot.h"
#include "support/test_root.h"
#include "ui/main_window.h"
#include "ui/pages/login_page.h"
#include "ui/pages/progress_dialog.h"
#include "ui/pages/tweaks_page.h"
#include "ui/pages/welcome_page.h"
#include "ui/theme_manager.h"
#include "ui/theme_contrast.h"
#include "ui/themes.h"
#include "ui/widgets/bottom_nav.h"
#include "ui/widgets/modern_button.h"
#include "core/presets/preset_store.h"
#include "ui/widgets/plan_export_button.h"
#include "ui/widgets/presets_dialog.h"
#include "ui/widgets/preview_dialog.h"
#include "ui/widgets/profile_chip.h"
#include "ui/widgets/themed_message_box.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace theme_contrast;

namespace {

// The most common colour of the rectangle once pixels near the text's own colour
// are left out: what the text sits on. Where most of the rectangle is near the
// text's colour, that is what it sits on (white text on a white button).
QColor colour_behind(const QImage &image, const QRect &rect, const QColor &text)
{
    QHash<quint32, QPair<int, QList<QRgb>>> buckets;
    int nearText = 0;
    qint64 nr = 0, ng = 0, nb = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int near = qAbs(qRed(p) - text.red()) + qAbs(qGreen(p) - text.green()) + qAbs(qBlue(p) - text.blue());
            if (near < 90) {
                ++nearText;
                nr += qRed(p);
                ng += qGreen(p);
                nb += qBlue(p);
                continue;
            }
            const quint32 key = (quint32(qRed(p)) >> 3) << 10 | (quint32(qGreen(p)) >> 3) << 5 | (quint32(qBlue(p)) >> 3);
            auto &bucket = buckets[key];
            ++bucket.first;
            if (bucket.second.size() < 64)
                bucket.second << p;
        }
    }
    if (nearText * 2 > rect.width() * rect.height())
        return QColor(int(nr / nearText), int(ng / nearText), int(nb / nearText));
    int best = 0;
    QList<QRgb> pixels;
    for (auto it = buckets.cbegin(); it != buckets.cend(); ++it) {
        if (it->first > best) {
            best = it->first;
            pixels = it->second;
        }
    }
    if (pixels.isEmpty())
        return QColor();
    int r = 0, g = 0, b = 0;
    for (QRgb p : std::as_const(pixels)) {
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
    }
    const int n = int(pixels.size());
    return QColor(r / n, g / n, b / n);
}

struct Text
{
    QString text;
    QColor colour;
};

// The text a widget draws and its colour, or nothing for widgets that draw none.
std::optional<Text> text_of(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w)) {
        // Rich text carries its own colours inline.
        if (label->text().trimmed().isEmpty() || !label->pixmap().isNull()
            || (Qt::mightBeRichText(label->text()) && label->text().contains(QLatin1String("color"))))
            return std::nullopt;
        return Text{label->text(), label->palette().color(QPalette::WindowText)};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (button->text().trimmed().isEmpty())
            return std::nullopt;
        const QPalette::ColorRole role = qobject_cast<QCheckBox *>(w) ? QPalette::WindowText : QPalette::ButtonText;
        return Text{button->text(), button->palette().color(role)};
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->currentText().isEmpty())
            return std::nullopt;
        return Text{combo->currentText(), combo->palette().color(QPalette::ButtonText)};
    }
    return std::nullopt;
}

struct Reading
{
    QStringList faults;
    int read = 0;
};

// Every enabled text below top that can be seen in the picture. Page text
// under the floating chrome is not read (the chrome's own text is).
Reading read_texts(QWidget *top, const QImage &image, const QString &where, const QList<QWidget *> &chrome = {})
{
    Reading reading;
    QStringList &faults = reading.faults;
    const QRect bounds = image.rect();
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(top) || !w->isEnabled())
            continue;
        const std::optional<Text> text = text_of(w);
        if (!text)
            continue;
        const QRect visible = w->visibleRegion().boundingRect();
        if (visible.width() < 8 || visible.height() < 8)
            continue;
        QRect rect = visible.translated(w->mapTo(top, QPoint(0, 0))).intersected(bounds);
        bool hidden = rect.width() < 8 || rect.height() < 8;
        for (QWidget *c : chrome)
            hidden = hidden || (c->geometry().intersects(rect) && !c->isAncestorOf(w));
        if (hidden)
            continue;
        ++reading.read;
        const QColor behind = colour_behind(image, rect.adjusted(1, 1, -1, -1), text->colour);
        if (!behind.isValid())
            continue;
        const double ratio = contrast_ratio(text->colour, behind);
        const double need = required_ratio(w->font());
        if (ratio < need)
            faults << QStringLiteral("%1: %2 \"%3\" %4 on %5 = %6 (needs %7)")
                          .arg(where, QString::fromLatin1(w->metaObject()->className()), text->text.left(40),
                               text->colour.name(), behind.name())
                          .arg(ratio, 0, 'f', 2)
                          .arg(need);
    }
    return reading;
}

Reading read_dialog(QWidget *dialog, const QString &where)
{
    dialog->show();
    wait_ms(80);
    const QImage image = dialog->grab().toImage();
    const Reading reading = read_texts(dialog, image, where);
    dialog->hide();
    return reading;
}

} // namespace

class TestThemeContrastPages final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(/*elevated=*/true); }
    void cleanup()
    {
        i18n::set_language(QStringLiteral("en"));
        m_root.reset();
    }

    void everyTextReadsInEveryTheme_data();
    void everyTextReadsInEveryTheme();
    void signInAndWelcomeRead();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestThemeContrastPages::everyTextReadsInEveryTheme_data()
{
    // German as well: its longer texts wrap and move onto other surfaces.
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("de") << QStringLiteral("de");
}

void TestThemeContrastPages::everyTextReadsInEveryTheme()
{
    QFETCH(QString, language);
    i18n::set_language(language);
    // A standard user: the primary "Run as Administrator" and the amber
    // "Standard user" show (the start-up prompt is off).
    qunsetenv("TOVIK_SIM_ELEVATED");
    ConfigManager config;
    config.update({{"animations_enabled", false}, {"check_admin_on_start", false}, {"language", language}});
    MainWindow window(&config);
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.admin_button()->isEnabled()); // the standard user's look is the one read
    auto *tweaks = qobject_cast<TweaksPage *>(window.page("tweaks"));
    QVERIFY(tweaks);
    QTRY_VERIFY_WITH_TIMEOUT(tweaks->is_populated(), 30000);

    QStringList faults;
    const auto take = [&faults](const Reading &reading, int atLeast, const QString &where) {
        faults << reading.faults;
        // A picture where nothing could be read would pass for the wrong reason.
        if (reading.read < atLeast)
            faults << QStringLiteral("%1: only %2 texts read").arg(where).arg(reading.read);
    };
    for (const auto &entry : THEMES()) {
        const QString theme = entry.first;
        window.on_theme_changed(theme, entry.second.value("default_accent"));
        QCOMPARE(window.theme()->theme_id(), theme);
        for (const QString &page : MainWindow::PAGE_IDS()) {
            window.switch_page(page);
            wait_ms(60);
            const QList<QWidget *> chrome{window.bottom_nav(), window.profile_chip()};
            take(read_texts(&window, window.grab().toImage(), theme + "/" + page, chrome), 6, theme + "/" + page);
            // And what the page shows once scrolled to its end.
            const auto scrolls = window.page(page)->findChildren<QScrollArea *>();
            // Lists that make their rows as they come near grow as they scroll:
            // the end is where scrolling to the end no longer moves it.
            for (int tries = 0; tries < 100; ++tries) {
                bool moved = false;
                for (QScrollArea *area : scrolls) {
                    QScrollBar *bar = area->verticalScrollBar();
                    moved = moved || bar->value() != bar->maximum();
                    bar->setValue(bar->maximum());
                }
                wait_ms(30);
                if (!moved && tries > 0)
                    break;
            }
            take(read_texts(&window, window.grab().toImage(), theme + "/" + page + " (end)", chrome), 3,
                 theme + "/" + page + " (end)");
            for (QScrollArea *area : scrolls)
                area->verticalScrollBar()->setValue(0);
        }
        ThemedMessageBox box(ThemedMessageBox::Kind::Question, "Reset Settings", "Reset all settings to defaults?",
                             QDialogButtonBox::Yes | QDialogButtonBox::No, &window);
        take(read_dialog(&box, theme + "/question"), 4, theme + "/question");
        ProgressDialog progress(tweaks);
        progress.update_progress("Applying: Enable Windows Game Mode", 2, 5);
        take(read_dialog(&progress, theme + "/progress"), 3, theme + "/progress");
        // The plan before a batch (with its export's notice) and the presets.
        ChangePlan plan;
        TweakPlan planned;
        planned.tweak_id = QStringLiteral("p");
        planned.name = QStringLiteral("Disable telemetry");
        PlannedValue value;
        value.hive = QStringLiteral("HKLM");
        value.path = QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection");
        value.name = QStringLiteral("AllowTelemetry");
        value.then = {platform::RegDword, qulonglong(0)};
        planned.values = {value};
        plan.tweaks = {planned};
        PreviewDialog preview(plan, QStringLiteral("Confirm Apply"), PreviewDialog::Mode::Confirm, tweaks);
        preview.add_export(new PlanExportButton(plan, &preview));
        preview.show_notice(QStringLiteral("Exported to C:\\Users\\Tovik\\Documents\\tweaks.reg."), false);
        take(read_dialog(&preview, theme + "/preview"), 4, theme + "/preview");
        PresetStore store([](const QString &) { return true; });
        PresetsDialog presets(&store, {QStringLiteral("p")}, tweaks);
        presets.select(QStringLiteral("Gaming"));
        take(read_dialog(&presets, theme + "/presets"), 5, theme + "/presets");
    }
    faults.removeDuplicates();
    QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " unreadable:\n" + faults.mid(0, 40).join('\n')));
}

// The pages before the main window keep their own dark backdrop in every theme.
void TestThemeContrastPages::signInAndWelcomeRead()
{
    QStringList faults;
    for (const QString theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        ConfigManager config;
        SessionManager session;
        const QString sheet = ThemeManager(theme).build_stylesheet();
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<QWidget> page;
            if (i == 0)
                page = std::make_unique<LoginPage>(config, session);
            else
                page = std::make_unique<WelcomePage>(QStringLiteral("Tovik"));
            page->setStyleSheet(sheet);
            page->resize(1100, 720);
            page->show();
            if (auto *welcome = qobject_cast<WelcomePage *>(page.get()))
                welcome->start();
            wait_ms(i == 0 ? 300 : 1500); // the welcome page fades in
            const QString where = theme + (i == 0 ? "/login" : "/welcome");
            const Reading reading = read_texts(page.get(), page->grab().toImage(), where);
            faults << reading.faults;
            if (reading.read < 3)
                faults << where + ": too few texts read";
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
}

QTEST_MAIN(TestThemeContrastPages)
#include "tst_theme_contrast_pages.moc"
