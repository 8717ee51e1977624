#pragma once

#include "core/dns/dns_changer.h"
#include "core/tool_runner.h"

#include <QHash>
#include <QWidget>

class GlassCard;
class ModernButton;
class QLabel;
class QPushButton;

/// DNS presets as cards with an "Apply" button each; applying switches every
/// active adapter. The commands run on a pool thread; the outcome arrives in
/// the result label and through notify().
class NetworkPage : public QWidget
{
    Q_OBJECT

public:
    /// Asks for the rights once, here, and starts the adapter discovery.
    /// run_tool stands in for the Windows tools when given.
    explicit NetworkPage(QWidget *parent = nullptr, ToolRunner run_tool = {});

    /// Applies the preset to every active adapter, one after another; the
    /// result line names the adapter being changed, then the preset and the outcome.
    void apply_preset(const QString &preset_id);

    GlassCard *card(const QString &preset_id) const { return m_cards.value(preset_id); }
    const QHash<QString, ModernButton *> &apply_buttons() const { return m_apply_buttons; }
    /// "✓ Last applied" on the card of the preset this page last set.
    QLabel *marker(const QString &preset_id) const { return m_markers.value(preset_id); }
    QLabel *result_label() const { return m_result; }
    QLabel *admin_label() const { return m_admin_line; }
    QLabel *adapter_label() const { return m_adapter_line; }
    /// "Restart as Administrator" beside the rights line; null when elevated.
    QPushButton *restart_button() const;

signals:
    void notify(const QString &message, const QString &level);
    void adapters_listed();
    /// The user asked to start this page again with Administrator rights.
    void restart_elevated();

private:
    void _set_busy(bool busy);
    void _apply_next(const QString &preset_id, const QString &name, const QStringList &adapters,
                     const QList<dns::Outcome> &done);
    void _finish(const QString &preset_id, const QString &name, const QList<dns::Outcome> &outcomes);

    QHash<QString, GlassCard *> m_cards;
    QHash<QString, ModernButton *> m_apply_buttons;
    QHash<QString, QLabel *> m_markers;
    QLabel *m_result = nullptr;
    QLabel *m_admin_line = nullptr;
    QLabel *m_adapter_line = nullptr;
    ModernButton *m_restart = nullptr;
    ToolRunner m_run_tool;
    bool m_elevated = false;
    bool m_busy = false;
};
