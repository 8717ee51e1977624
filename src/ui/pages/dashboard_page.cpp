#include "ui/pages/dashboard_page.h"

#include "core/admin.h"
#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "core/ignore_failure.h"
#include "core/restore/restore_point_manager.h"
#include "core/system/system_info.h"
#include "ui/background_task.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/wrap_label.h"
#include "ui/widgets/modern_button.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using i18n::t;

namespace {

const QString Dash = QStringLiteral("—");
const QString Transparent = QStringLiteral("background: transparent;");

QLabel *label(const QString &text, const QString &style, QWidget *parent)
{
    auto *l = new WrapLabel(text, parent); // keeps its sizes across a restyle
    l->setTextFormat(Qt::PlainText); // machine facts are outside text
    l->setStyleSheet(style + Transparent);
    return l;
}

// A percentage as the record holds it: shortest form, always with a decimal
// part ("45.3", "100.0").
QString percent_text(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("n")))
        text += QStringLiteral(".0");
    return text;
}

struct Gathered
{
    SystemInfo info;
    bool elevated = false;
};

} // namespace

DashboardPage::DashboardPage(SystemInfo *system_info, TweakEngine *engine, QWidget *parent)
    : QWidget(parent)
    , m_system_info(system_info)
    , m_engine(engine)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(32, 28, 32, 28);
    root->setSpacing(20);

    auto *head = new QHBoxLayout;
    auto *headText = new QVBoxLayout;
    headText->setSpacing(4);
    m_title = label(t(QStringLiteral("dashboard")),
                  QStringLiteral("font-size: 28px; font-weight: 800; color: #F5F5F5; letter-spacing: -0.6px;"), this);
    m_subtitle = label(t(QStringLiteral("dashboard_sub")), QStringLiteral("color: #A3A3A3; font-size: 13px;"), this);
    headText->addWidget(m_title);
    headText->addWidget(m_subtitle);
    const bool simulated = m_system_info ? m_system_info->simulated() : SystemInfo().simulated();
    if (simulated) {
        // Off Windows nothing real is changed; the badge says so where the facts are.
        m_simulated_badge = label(t(QStringLiteral("simulated_badge")),
                                QStringLiteral("color: #F59E0B; font-size: 11px; font-weight: 700; "
                                               "border: 1px solid rgba(245,158,11,0.45); border-radius: 8px; "
                                               "padding: 2px 8px;"),
                                this);
        m_simulated_badge->setObjectName(QStringLiteral("SimulatedBadge"));
        m_simulated_badge->setToolTip(t(QStringLiteral("simulated_hint")));
        auto *badgeRow = new QHBoxLayout;
        badgeRow->addWidget(m_simulated_badge);
        badgeRow->addStretch(1);
        headText->addLayout(badgeRow);
    }
    head->addLayout(headText, 1);
    m_refresh = new ModernButton(t(QStringLiteral("refresh")), this, false);
    m_refresh->setFixedHeight(40);
    head->addWidget(m_refresh);
    root->addLayout(head);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    // A sheet without a selector would reach every child and hide the cards' own look.
    content->setObjectName(QStringLiteral("DashboardContent"));
    content->setStyleSheet(QStringLiteral("#DashboardContent { background: transparent; }"));
    auto *column = new QVBoxLayout(content);
    column->setSpacing(16);
    column->setContentsMargins(0, 0, 4, 8);

    m_hero = new GlassCard(content);
    auto *heroRow = new QHBoxLayout;
    heroRow->setSpacing(24);
    auto *heroText = new QVBoxLayout;
    heroText->setSpacing(6);
    m_hero_os = label(Dash, QStringLiteral("font-size: 18px; font-weight: 700; color: #F5F5F5;"), m_hero);
    m_hero_os->setWordWrap(true);
    m_hero_admin = label(Dash, QStringLiteral("font-size: 13px; font-weight: 600;"), m_hero);
    m_hero_tweaks = label(Dash, QStringLiteral("color: #A3A3A3; font-size: 13px;"), m_hero);
    heroText->addWidget(m_hero_os);
    heroText->addWidget(m_hero_admin);
    heroText->addWidget(m_hero_tweaks);
    heroRow->addLayout(heroText, 1);
    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    m_open_tweaks = new ModernButton(t(QStringLiteral("open_tweaks")), m_hero, true);
    m_open_tweaks->setFixedHeight(40);
    m_restore = new ModernButton(t(QStringLiteral("create_restore")), m_hero, false);
    m_restore->setFixedHeight(40);
    actions->addWidget(m_open_tweaks);
    actions->addWidget(m_restore);
    heroRow->addLayout(actions);
    m_hero->add_layout(heroRow);
    column->addWidget(m_hero);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    const QStringList keys = {QStringLiteral("os"), QStringLiteral("cpu"), QStringLiteral("gpu"),
                              QStringLiteral("ram"), QStringLiteral("storage"), QStringLiteral("net")};
    for (int i = 0; i < keys.size(); ++i) {
        const QString &key = keys.at(i);
        // Off Windows these come from the computer the program runs on: said so.
        const bool host = simulated && (key == QLatin1String("ram") || key == QLatin1String("storage")
                                        || key == QLatin1String("net"));
        const QString heading = host ? t(QStringLiteral("host_fact"), {{QStringLiteral("what"), t(key)}}) : t(key);
        const SpecCard card = _spec_card(heading, key == QLatin1String("ram"));
        card.card->setParent(content);
        m_values.insert(key, card.value);
        if (card.bar)
            m_bars.insert(key, card.bar);
        grid->addWidget(card.card, i / 3, i % 3);
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1); // equal columns whatever the texts' lengths
    column->addLayout(grid);
    column->addStretch();
    scroll->setWidget(content);
    root->addWidget(scroll);

    connect(m_refresh, &QPushButton::clicked, this, &DashboardPage::refresh);
    connect(m_open_tweaks, &QPushButton::clicked, this, &DashboardPage::open_tweaks);
    connect(m_restore, &QPushButton::clicked, this, [this]() {
        emit create_restore();
        _create_restore_point();
    });

    // A manager of its own: it keeps no state, and the job must not depend on
    // the engine still being there when it ends.
    m_restore_action = []() { return RestorePointManager().create_restore_point(); };

    refresh();
}

DashboardPage::~DashboardPage() = default;

QPushButton *DashboardPage::refresh_button() const
{
    return m_refresh;
}

QPushButton *DashboardPage::tweaks_button() const
{
    return m_open_tweaks;
}

QPushButton *DashboardPage::restore_button() const
{
    return m_restore;
}

DashboardPage::SpecCard DashboardPage::_spec_card(const QString &title_text, bool with_bar)
{
    auto *card = new GlassCard;
    card->add_widget(label(title_text.toUpper(),
                           QStringLiteral("color: #737373; font-size: 11px; font-weight: 700; letter-spacing: 0.8px;"),
                           card));
    QLabel *value = label(Dash, QStringLiteral("color: #F5F5F5; font-size: 15px; font-weight: 600; padding-top: 4px;"),
                          card);
    value->setWordWrap(true);
    value->setIndent(0); // the padding gives the label a frame, which would indent its text
    card->add_widget(value);
    QProgressBar *bar = nullptr;
    if (with_bar) {
        bar = new QProgressBar(card);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        bar->setStyleSheet(QStringLiteral(
            "QProgressBar { background: rgba(128,128,128,0.28); border: none; border-radius: 3px; }"
            "QProgressBar::chunk { background: #6366F1; border-radius: 3px; }"));
        card->add_widget(bar);
    }
    // Title and value at the top of every card, so a row's cards line up
    // whether or not one of them carries a bar.
    if (auto *column = qobject_cast<QBoxLayout *>(card->layout()))
        column->addStretch(1);
    return {card, value, bar};
}

void DashboardPage::retranslate()
{
    m_title->setText(t(QStringLiteral("dashboard")));
    m_subtitle->setText(t(QStringLiteral("dashboard_sub")));
    m_refresh->setText(t(QStringLiteral("refresh")));
    m_open_tweaks->setText(t(QStringLiteral("open_tweaks")));
    m_restore->setText(t(QStringLiteral("create_restore")));
}

void DashboardPage::set_restore_point_action(RestorePointAction action)
{
    m_restore_action = std::move(action);
}

void DashboardPage::refresh()
{
    if (m_refreshing) {
        m_refresh_again = true;
        return;
    }
    m_refreshing = true;
    // The pool thread gathers into its own copy; the shared record is only
    // written here, on the interface thread, when the copy comes back.
    const SystemInfo snapshot = m_system_info ? *m_system_info : SystemInfo();
    ui::run_in_background<Gathered>(
        ui::machine_work_pool(), this,
        [snapshot]() {
            Gathered gathered{snapshot};
            ignore_failure("a fact that cannot be read keeps its last value", [&] { gathered.info.refresh(); });
            ignore_failure("rights that cannot be read show as a standard user's",
                           [&] { gathered.elevated = admin::is_admin(); });
            return gathered;
        },
        [this](Gathered gathered) {
            if (m_system_info)
                *m_system_info = gathered.info;
            _show(gathered.elevated);
            m_refreshing = false;
            emit refreshed();
            if (m_refresh_again) {
                m_refresh_again = false;
                refresh();
            }
        });
}

void DashboardPage::_show(bool elevated)
{
    const SystemInfo empty;
    const SystemInfo &info = m_system_info ? *m_system_info : empty;

    QString os = info.windows_version.isEmpty() ? QStringLiteral("Windows") : info.windows_version;
    if (!info.windows_build.isEmpty())
        os += QStringLiteral("  ·  Build ") + info.windows_build;
    m_hero_os->setText(os);
    m_values.value(QStringLiteral("os"))->setText(os);

    const QString weight = QStringLiteral("font-size: 13px; font-weight: 600;") + Transparent;
    if (elevated) {
        m_hero_admin->setText(QStringLiteral("● ") + t(QStringLiteral("admin_yes")));
        m_hero_admin->setStyleSheet(QStringLiteral("color: #4ADE80; ") + weight);
    } else {
        m_hero_admin->setText(QStringLiteral("○ ") + t(QStringLiteral("admin_no")));
        m_hero_admin->setStyleSheet(QStringLiteral("color: #FBBF24; ") + weight);
    }

    const qsizetype loaded = m_engine ? m_engine->get_all().size() : 0;
    m_hero_tweaks->setText(t(QStringLiteral("tweaks_loaded_count"), {{QStringLiteral("count"), loaded}}));

    m_values.value(QStringLiteral("cpu"))->setText(info.cpu_name.isEmpty() ? Dash : info.cpu_name);
    m_values.value(QStringLiteral("gpu"))->setText(info.gpu_name.isEmpty() ? Dash : info.gpu_name);

    const double total = info.ram_total_gb;
    const double used = std::max(0.0, total - info.ram_available_gb);
    const int pct = int(info.ram_used_percent);
    m_values.value(QStringLiteral("ram"))
        ->setText(total != 0.0 ? QStringLiteral("%1 / %2 GB  (%3%)")
                                     .arg(QString::number(used, 'f', 1), QString::number(total, 'f', 1))
                                     .arg(pct)
                               : Dash);
    m_bars.value(QStringLiteral("ram"))->setValue(std::clamp(pct, 0, 100));

    QStringList drives;
    for (const StorageEntry &entry : info.storage.mid(0, 3)) {
        const QString name = !entry.device.isEmpty()     ? entry.device
                             : !entry.mountpoint.isEmpty() ? entry.mountpoint
                                                           : QStringLiteral("?");
        drives << name + QLatin1Char(' ') + percent_text(entry.percent) + QLatin1Char('%');
    }
    m_values.value(QStringLiteral("storage"))->setText(drives.isEmpty() ? Dash : drives.join(QStringLiteral(" · ")));

    const QStringList adapters = info.network_adapters.mid(0, 2);
    m_values.value(QStringLiteral("net"))->setText(adapters.isEmpty() ? Dash : adapters.join(QStringLiteral(", ")));
}

void DashboardPage::_create_restore_point()
{
    if (m_restoring || !m_restore_action)
        return;
    m_restoring = true;
    m_restore->setEnabled(false);
    emit notify(t(QStringLiteral("pages_creating_restore")), QStringLiteral("info"));
    ui::run_in_background<std::pair<bool, QString>>(
        ui::machine_work_pool(), this, m_restore_action, [this](std::pair<bool, QString> outcome) {
            m_restoring = false;
            m_restore->setEnabled(true);
            emit notify(outcome.second, outcome.first ? QStringLiteral("success") : QStringLiteral("error"));
        });
}
