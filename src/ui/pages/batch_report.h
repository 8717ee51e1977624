#pragma once

#include "core/change/change_result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class SharedValues;
class TweakEngine;

/// A restore's outcome as it crosses back to the interface thread.
struct RestoreOutcome
{
    bool raised = false; // the restore threw; error says what
    bool success = false;
    QString error;
    QString message;
};

/// What the tweaks page says when a batch or a restore ends: the toasts with
/// their actions and the history line. Every action leaves as a signal, so
/// that a toast's button takes the same road as a click on the page.
class BatchReport : public QObject
{
    Q_OBJECT

public:
    /// The engine and the index outlive the report.
    BatchReport(const TweakEngine *engine, const SharedValues *shared, QObject *parent = nullptr);

    /// A batch ended. needs_admin: its tweaks that needed rights the process lacked.
    void batch_ended(const ChangeResult &result, const QStringList &needs_admin);
    /// A restore of the tweak ended.
    void restore_ended(const QString &id, const QString &name, const RestoreOutcome &outcome);
    /// The other tweaks this program holds applied that set one of the tweak's values.
    QStringList holders_of(const QString &id) const;

    /// Each tweak's line of a batch, in its order: a mark, and the outcome's
    /// message when it names the tweak already, else the name and the message.
    static QStringList lines_of(const ChangeResult &result);
    /// "1 tweak", "3 tweaks", in the current language.
    static QString tweak_count(int count);

signals:
    void notify(const QString &message, const QString &level);
    /// A button for the message just sent through notify().
    void notify_action(const QString &message, const QString &level, const QString &action_text,
                       const std::function<void()> &action);
    /// A batch's line for the history ("Applied 3 tweaks, 1 failed").
    void summary(const QString &line);
    /// A toast's button asks to switch these tweaks off.
    void restore_wanted(const QStringList &ids);
    /// A toast's button asks for the restart as administrator.
    void restart_as_admin_wanted();

private:
    /// notify(), then notify_action() with a button that emits what fire emits.
    void toast_with(const QString &message, const QString &level, const QString &action_text,
                    std::function<void(BatchReport *)> fire);

    const TweakEngine *m_engine;
    const SharedValues *m_shared;
};
