#pragma once

#include "core/backup/backup_manager.h"
#include "core/engine/base_tweak.h"
#include "core/engine/value_owners.h"
#include "core/journal/change_journal.h"
#include "core/tweaks/registry_access.h"

#include <functional>

/// Applies and restores one tweak inside a journal run. Each value's "before"
/// is committed to the journal ahead of its write and every write is read back;
/// a tweak some of whose values did not stick gets the others put back and
/// fails. Restoring returns each value to the machine's original unless another
/// applied tweak still holds it; a tweak the journal never saw is restored from
/// its newest readable value backup, or from its defaults.
class TweakSteps
{
public:
    using Lookup = std::function<TweakPtr(const QString &id)>;
    using Report = std::function<void(const QString &message)>;

    TweakSteps(ChangeJournal &journal, BackupManager &backup, Lookup lookup);

    /// Throws only what the tweak itself throws (bad data, a failing read).
    /// hold_run: the apply run the holds count as coming from (0: run_id), for
    /// the undo of a restore, which gives a tweak back what its apply had.
    TweakResult apply(const BaseTweak &tweak, qint64 run_id, bool value_backup, const Report &report,
                      qint64 hold_run = 0);
    /// run_id 0: the journal cannot be written; the backups are used.
    TweakResult restore(const BaseTweak &tweak, qint64 run_id);

    ValueOwners &owners() { return m_owners; }
    const ValueOwners &owners() const { return m_owners; }

    /// "applied", "default", ... (what the state check says now; "unknown" when it fails).
    static QString state_of(const BaseTweak &tweak);

private:
    TweakResult _apply_values(const BaseTweak &tweak, const QList<ValueKey> &keys, const QList<StoredValue> &wanted,
                              qint64 run_id, bool value_backup, const Report &report, qint64 hold_run);
    TweakResult _apply_by_state(const BaseTweak &tweak, qint64 run_id, bool value_backup, const Report &report,
                                qint64 hold_run);
    TweakResult _restore_values(const BaseTweak &tweak, qint64 run_id);
    /// A tweak the program does not hold: nothing another tweak holds is
    /// touched, and no value that is absent is created.
    TweakResult _restore_unheld(const BaseTweak &tweak, qint64 run_id);
    TweakResult _restore_from_backup(const BaseTweak &tweak, qint64 run_id);
    bool _write_backup(const BaseTweak &tweak, const RawValues &values, const QHash<QString, quint32> &types);
    std::optional<RawValues> _newest_good_backup(const QString &tweak_id, QHash<QString, quint32> *types) const;
    QString _names(const QStringList &ids) const;

    ChangeJournal &m_journal;
    BackupManager &m_backup;
    Lookup m_lookup;
    ValueOwners m_owners;
};
