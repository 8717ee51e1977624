#pragma once

#include "core/engine/tweak_result.h"
#include "core/journal/journal_types.h"
#include "core/tweaks/registry_access.h"

#include <QStringList>

/// The one way the program writes a tweak's values, for an apply, a restore,
/// a rollback and an undo alike: each value is written (deleted for absent)
/// and read back, a registry value through the registry, a service's start
/// type (under ServiceHive) through sc. A value that did not stick is kept
/// with its reason, and the writes go on; the results name the failed keys.
class ValueWrites
{
public:
    /// The value now (absent when missing or unreadable).
    static StoredValue read(const ValueKey &key);
    /// Writes and reads back one value. Data of the wrong form for its type
    /// throws RegistryDataError before anything is written.
    static CheckedWrite write_one(const ValueKey &key, const StoredValue &value);

    /// write_one, keeping a value that did not stick as failed with "key: why".
    CheckedWrite write(const ValueKey &key, const StoredValue &value);
    /// Keeps key as failed, for why as it stands.
    void fail(const QString &key, const QString &why);
    /// Adds a reason that names no failed write (a value not put back, say).
    void note(const QString &reason) { m_reasons.append(reason); }

    bool ok() const { return m_failed.isEmpty(); }
    const QStringList &failed() const { return m_failed; }
    const QStringList &reasons() const { return m_reasons; }

    /// "Failed to write: KEY, KEY", with the reasons and the values read before the apply.
    TweakResult apply_failure(RawValues original) const;
    /// title followed by the failed keys as key_list shows them, with the reasons.
    TweakResult restore_failure(const QString &title) const;
    /// "['HKCU\\\\A\\\\B', ...]": each key quoted with its backslashes doubled.
    static QString key_list(const QStringList &keys);

private:
    QStringList m_failed;
    QStringList m_reasons;
};
