#pragma once

#include "core/engine/base_tweak.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

/// What every tweak of a page reports about its state, whether or not a card
/// shows it yet. Checks that may start a process run on the state-check pool;
/// registry reads answer on the interface thread, a few at a time while the
/// interface is idle, or at once when asked for one.
class TweakStateModel : public QObject
{
    Q_OBJECT

public:
    explicit TweakStateModel(QObject *parent = nullptr);

    /// Checks every tweak again, in the order given (what is shown first goes first).
    void check_all(const QList<TweakPtr> &tweaks);
    /// Checks one tweak now: a registry read answers before this returns.
    void check(const TweakPtr &tweak);
    /// An answer obtained elsewhere (a card's own check); supersedes one still out.
    void record(const QString &id, std::optional<TweakStatus> status);

    bool is_known(const QString &id) const;
    bool is_checking(const QString &id) const;
    /// The last answer; nullopt when the check failed or none arrived yet.
    std::optional<TweakStatus> status(const QString &id) const;
    /// Every tweak handed to check_all() has an answer and none is out.
    bool all_known() const { return m_outstanding == 0 && m_queue.isEmpty(); }

    /// Registry reads per turn of the event loop get this many milliseconds.
    static constexpr int IdleBudgetMs = 3;
    /// Turns follow on a timer this many milliseconds on, not as posted
    /// events: those run back to back with the others posted meanwhile (a
    /// page shown, cards made), and the interface would wait for them all.
    static constexpr int TurnGapMs = 1;

signals:
    /// A tweak's answer arrived (or was recorded).
    void changed(const QString &id);
    /// all_known() has just become true.
    void all_checked();

private:
    struct Entry
    {
        std::optional<TweakStatus> status;
        quint64 generation = 0;
        bool known = false;
        bool checking = false;
    };

    void check_queued();
    /// The PowerShell checks of these tweaks, all in one process on the pool.
    void check_scripts(const QList<TweakPtr> &scripts);
    void answer(const QString &id, std::optional<TweakStatus> status);

    QHash<QString, Entry> m_entries;
    struct Queued
    {
        TweakPtr tweak;
        quint64 generation = 0; // a newer one means it was checked meanwhile
    };
    QList<Queued> m_queue; // registry reads still to do, in order
    int m_outstanding = 0;   // process-backed checks out
    bool m_turn_pending = false;
};
