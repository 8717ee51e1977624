#include "ui/pages/network_page.h"

#include "core/admin.h"
#include "core/dns/dns_changer.h"
#include "core/dns/dns_presets.h"
#include "ui/background_task.h"
#include "ui/pages/page_scaffold.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/modern_button.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString Transparent = QStringLiteral("background: transparent;");

QLabel *muted(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText); // adapter names come from Windows as they are
    l->setObjectName(QStringLiteral("MutedLabel"));
    l->setWordWrap(true);
    return l;
}

} // namespace

NetworkPage::NetworkPage(QWidget *parent, ToolRunner run_tool)
    : QWidget(parent)
    , m_run_tool(std::move(run_tool))
{
    m_elevated = admin::is_admin();

    QVBoxLayout *column = build_page_scaffold(
        this, QStringLiteral("Network"), QStringLiteral("DNS presets for lower latency and privacy. Admin required."),
        QStringLiteral("NetworkContent"), 14);
    QWidget *content = column->parentWidget();

    auto *info = new GlassCard(content);
    admin_line = muted(m_elevated ? QStringLiteral("Running as Administrator — DNS changes can be applied.")
                                  : QStringLiteral("Not elevated — restart as Administrator to apply DNS."),
                       info);
    adapter_line = muted(QStringLiteral("Active adapters: detecting…"), info);
    info->add_widget(admin_line);
    info->add_widget(adapter_line);
    column->addWidget(info);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);
    int index = 0;
    for (const dns::DnsPreset &preset : dns::DNS_PRESETS) {
        auto *card = new GlassCard(content);
        auto *name = new QLabel(preset.name, card);
        name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #F5F5F5;") + Transparent);
        card->add_widget(name);
        card->add_widget(muted(preset.description, card));
        const QString addresses = preset.primary ? *preset.primary + QStringLiteral("  ·  ") + preset.secondary.value_or(QString())
                                                 : QStringLiteral("Automatic");
        auto *addressLine = new QLabel(addresses, card);
        addressLine->setStyleSheet(QStringLiteral("color: #A3A3A3; font-size: 12px;") + Transparent);
        card->add_widget(addressLine);
        auto *apply = new ModernButton(QStringLiteral("Apply"), card, true);
        apply->setEnabled(m_elevated);
        const QString id = preset.id;
        connect(apply, &QPushButton::clicked, this, [this, id]() { _apply(id); });
        card->add_widget(apply);
        _cards.insert(preset.id, card);
        apply_buttons.insert(preset.id, apply);
        grid->addWidget(card, index / 2, index % 2);
        ++index;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    result = muted(QString(), content);
    column->addWidget(result);
    column->addStretch();

    // netsh and possibly PowerShell: seconds on a slow machine, so off this thread.
    const ToolRunner runner = m_run_tool;
    ui::run_in_background<QStringList>(
        QThreadPool::globalInstance(), this, [runner]() { return dns::list_adapters(runner); },
        [this](QStringList adapters) {
            adapter_line->setText(QStringLiteral("Active adapters: ")
                                  + (adapters.isEmpty() ? QStringLiteral("none detected")
                                                        : adapters.join(QStringLiteral(", "))));
            emit adapters_listed();
        });
}

void NetworkPage::_set_busy(bool busy)
{
    m_busy = busy;
    for (ModernButton *button : std::as_const(apply_buttons))
        button->setEnabled(m_elevated && !busy);
}

void NetworkPage::_apply(const QString &preset_id)
{
    // One change at a time: two netsh runs on the same adapters would race.
    if (m_busy)
        return;
    _set_busy(true);
    const ToolRunner runner = m_run_tool;
    ui::run_in_background<dns::Outcome>(
        QThreadPool::globalInstance(), this, [preset_id, runner]() { return dns::apply_dns(preset_id, QString(), runner); },
        [this](dns::Outcome outcome) {
            _set_busy(false);
            result->setText(outcome.text);
            emit notify(outcome.text, outcome.ok ? QStringLiteral("success") : QStringLiteral("error"));
        });
}
