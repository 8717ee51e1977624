#include "ui/pages/network_page.h"

#include "core/admin.h"
#include "core/i18n.h"
#include "core/dns/dns_changer.h"
#include "core/dns/dns_presets.h"
#include "ui/background_task.h"
#include "ui/pages/page_scaffold.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/modern_button.h"
#include "ui/widgets/wrap_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString Transparent = QStringLiteral("background: transparent;");

QLabel *muted(const QString &text, QWidget *parent)
{
    auto *l = new WrapLabel(text, parent); // keeps its sizes across a restyle
    l->setTextFormat(Qt::PlainText); // adapter names come from Windows as they are
    l->setObjectName(QStringLiteral("MutedLabel"));
    l->setWordWrap(true);
    return l;
}

// A preset's name and description in the running language; a preset the
// language table does not know keeps the words it was made with.
QString shown(const QString &key, const QString &fallback)
{
    const QString text = i18n::t(key);
    return text == key ? fallback : text;
}

QString shown_name(const dns::DnsPreset &preset)
{
    return shown(QStringLiteral("dns_%1_name").arg(preset.id), preset.name);
}

} // namespace

NetworkPage::NetworkPage(QWidget *parent, ToolRunner run_tool)
    : QWidget(parent)
    , m_run_tool(std::move(run_tool))
{
    m_elevated = admin::is_admin();

    QVBoxLayout *column = build_page_scaffold(
        this, i18n::t(QStringLiteral("network")), i18n::t(QStringLiteral("network_sub")),
        QStringLiteral("NetworkContent"), 14);
    QWidget *content = column->parentWidget();

    auto *info = new GlassCard(content);
    m_admin_line = muted(m_elevated ? i18n::t(QStringLiteral("net_elevated"))
                                  : i18n::t(QStringLiteral("net_not_elevated")),
                       info);
    m_adapter_line = muted(i18n::t(QStringLiteral("net_adapters_detecting")), info);
    if (m_elevated) {
        info->add_widget(m_admin_line);
    } else {
        // The way to the rights the line asks for, beside it.
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(m_admin_line, 1);
        m_restart = new ModernButton(i18n::t(QStringLiteral("admin_restart")), info, true);
        m_restart->setObjectName(QStringLiteral("PrimaryButton"));
        connect(m_restart, &QPushButton::clicked, this, &NetworkPage::restart_elevated);
        row->addWidget(m_restart, 0, Qt::AlignVCenter);
        info->add_layout(row);
    }
    info->add_widget(m_adapter_line);
    column->addWidget(info);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    int index = 0;
    for (const dns::DnsPreset &preset : dns::DNS_PRESETS) {
        auto *card = new GlassCard(content);
        auto *name = new WrapLabel(shown_name(preset), card);
        name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #F5F5F5;") + Transparent);
        card->add_widget(name);
        card->add_widget(muted(shown(QStringLiteral("dns_%1_desc").arg(preset.id), preset.description), card));
        const QString addresses = preset.primary ? *preset.primary + QStringLiteral("  ·  ") + preset.secondary.value_or(QString())
                                                 : i18n::t(QStringLiteral("net_automatic"));
        auto *addressLine = new WrapLabel(addresses, card);
        addressLine->setStyleSheet(QStringLiteral("color: #A3A3A3; font-size: 12px;") + Transparent);
        card->add_widget(addressLine);
        auto *marker = new WrapLabel(i18n::t(QStringLiteral("net_last_applied")), card);
        marker->setObjectName(QStringLiteral("PresetMarker"));
        marker->setStyleSheet(QStringLiteral("color: #22C55E; font-size: 12px; font-weight: 700;") + Transparent);
        marker->hide();
        card->add_widget(marker);
        m_markers.insert(preset.id, marker);
        auto *apply = new ModernButton(i18n::t(QStringLiteral("apply")), card, true);
        apply->setEnabled(m_elevated);
        const QString id = preset.id;
        connect(apply, &QPushButton::clicked, this, [this, id]() { apply_preset(id); });
        card->add_widget(apply);
        m_cards.insert(preset.id, card);
        m_apply_buttons.insert(preset.id, apply);
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    m_result = muted(QString(), content);
    column->addWidget(m_result);
    column->addStretch();

    // netsh and possibly PowerShell: seconds on a slow machine, so off this thread.
    const ToolRunner runner = m_run_tool;
    ui::run_in_background<QStringList>(
        ui::machine_work_pool(), this, [runner]() { return dns::list_adapters(runner); },
        [this](QStringList adapters) {
            m_adapter_line->setText(i18n::t(QStringLiteral("net_adapters"))
                                  + (adapters.isEmpty() ? i18n::t(QStringLiteral("net_none"))
                                                        : adapters.join(QStringLiteral(", "))));
            emit adapters_listed();
        });
}

QPushButton *NetworkPage::restart_button() const
{
    return m_restart;
}

void NetworkPage::_set_busy(bool busy)
{
    m_busy = busy;
    for (ModernButton *button : std::as_const(m_apply_buttons))
        button->setEnabled(m_elevated && !busy);
}

void NetworkPage::apply_preset(const QString &preset_id)
{
    // One change at a time: two netsh runs on the same adapters would race.
    if (m_busy)
        return;
    const dns::DnsPreset *preset = dns::find_preset(preset_id);
    const QString name = preset ? shown_name(*preset) : preset_id;
    _set_busy(true);
    m_result->setText(i18n::t(QStringLiteral("net_finding")).arg(name));
    const ToolRunner runner = m_run_tool;
    ui::run_in_background<QStringList>(
        ui::machine_work_pool(), this, [runner]() { return dns::list_adapters(runner); },
        [this, preset_id, name](QStringList adapters) {
            if (adapters.isEmpty()) {
                // The change itself says why nothing can be done (rights, no adapter).
                const ToolRunner runner = m_run_tool;
                ui::run_in_background<dns::Outcome>(
                    ui::machine_work_pool(), this,
                    [preset_id, runner]() { return dns::apply_dns(preset_id, QString(), runner); },
                    [this, preset_id, name](dns::Outcome outcome) { _finish(preset_id, name, {outcome}); });
                return;
            }
            _apply_next(preset_id, name, adapters, {});
        });
}

void NetworkPage::_apply_next(const QString &preset_id, const QString &name, const QStringList &adapters,
                              const QList<dns::Outcome> &done)
{
    if (done.size() >= adapters.size()) {
        _finish(preset_id, name, done);
        return;
    }
    const QString adapter = adapters.at(done.size());
    m_result->setText(i18n::t(QStringLiteral("net_setting"))
                        .arg(name, adapter)
                        .arg(done.size() + 1)
                        .arg(adapters.size()));
    const ToolRunner runner = m_run_tool;
    ui::run_in_background<dns::Outcome>(
        ui::machine_work_pool(), this,
        [preset_id, adapter, runner]() { return dns::apply_dns(preset_id, adapter, runner); },
        [this, preset_id, name, adapters, done](dns::Outcome outcome) {
            QList<dns::Outcome> next = done;
            next.append(outcome);
            _apply_next(preset_id, name, adapters, next);
        });
}

void NetworkPage::_finish(const QString &preset_id, const QString &name, const QList<dns::Outcome> &outcomes)
{
    _set_busy(false);
    // Success only when every adapter was set and read back; some of them
    // is a warning, none an error.
    bool every = !outcomes.isEmpty();
    bool some = false;
    QStringList parts;
    for (const dns::Outcome &outcome : outcomes) {
        every = every && outcome.ok;
        some = some || outcome.ok || outcome.partial;
        parts << outcome.text;
    }
    const QString text = name + QStringLiteral(" \u2014 ") + parts.join(QStringLiteral("; "));
    if (some) {
        for (auto it = m_markers.cbegin(); it != m_markers.cend(); ++it)
            it.value()->setVisible(it.key() == preset_id);
    }
    m_result->setText(text);
    emit notify(text, every ? QStringLiteral("success") : some ? QStringLiteral("warning") : QStringLiteral("error"));
}
