#pragma once

#include "core/dns/dns_changer.h"
#include "core/tool_runner.h"

#include <QHash>
#include <QWidget>

class GlassCard;
class ModernButton;
class QLabel;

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

    QHash<QString, GlassCard *> _cards;
    QLabel *result = nullptr;
    QLabel *admin_line = nullptr;
    QLabel *adapter_line = nullptr;
    QHash<QString, ModernButton *> apply_buttons;
    /// "✓ Last applied" on the card of the preset this page last set.
    QHash<QString, QLabel *> markers;

    /// Applies the preset to every active adapter, one after another; the
    /// result line names the adapter being changed, then the preset and the outcome.
    void _apply(const QString &preset_id);

signals:
    void notify(const QString &message, const QString &level);
    void adapters_listed();

private:
    void _set_busy(bool busy);
    void _apply_next(const QString &preset_id, const QString &name, const QStringList &adapters,
                     const QList<dns::Outcome> &done);
    void _finish(const QString &preset_id, const QString &name, const QList<dns::Outcome> &outcomes);

    ToolRunner m_run_tool;
    bool m_elevated = false;
    bool m_busy = false;
};
