#pragma once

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

    /// Applies the preset to every active adapter.
    void _apply(const QString &preset_id);

signals:
    void notify(const QString &message, const QString &level);
    void adapters_listed();

private:
    void _set_busy(bool busy);

    ToolRunner m_run_tool;
    bool m_elevated = false;
    bool m_busy = false;
};
