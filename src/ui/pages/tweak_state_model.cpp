#include "ui/pages/tweak_state_model.h"

#include "core/logger.h"
#include "core/tweaks/state_checks.h"
#include "ui/background_task.h"
#include "ui/state_check_policy.h"

#include <QElapsedTimer>
#include <QTimer>

TweakStateModel::TweakStateModel(QObject *parent) : QObject(parent) {}

void TweakStateModel::check_all(const QList<TweakPtr> &tweaks)
{
    QList<TweakPtr> scripts;
    for (const TweakPtr &tweak : tweaks) {
        if (checked_by_script(*tweak))
            scripts.append(tweak);
        else if (state_check_starts_process(*tweak))
            check(tweak); // to the pool at once: it waits on processes, not on us
        else
            m_queue.append({tweak, m_entries.value(tweak->meta.id).generation});
    }
    check_scripts(scripts);
    if (!m_queue.isEmpty() && !m_turn_pending) {
        m_turn_pending = true;
        QTimer::singleShot(TurnGapMs, this, &TweakStateModel::check_queued);
    }
}

void TweakStateModel::check_queued()
{
    m_turn_pending = false;
    QElapsedTimer budget;
    budget.start();
    while (!m_queue.isEmpty() && budget.elapsed() < IdleBudgetMs) {
        const Queued next = m_queue.takeFirst();
        if (m_entries.value(next.tweak->meta.id).generation == next.generation)
            check(next.tweak);
    }
    if (!m_queue.isEmpty()) {
        m_turn_pending = true;
        QTimer::singleShot(TurnGapMs, this, &TweakStateModel::check_queued);
    } else if (all_known()) {
        emit all_checked();
    }
}

void TweakStateModel::check(const TweakPtr &tweak)
{
    const QString id = tweak->meta.id;
    Entry &entry = m_entries[id];
    const quint64 generation = ++entry.generation;
    if (!state_check_starts_process(*tweak)) {
        if (entry.checking) {
            entry.checking = false;
            --m_outstanding;
        }
        answer(id, read_tweak_state(*tweak));
        return;
    }
    if (!entry.checking) {
        entry.checking = true;
        ++m_outstanding;
    }
    TweakPtr held = tweak; // the task holds its own reference to the tweak
    ui::run_in_background<std::optional<TweakStatus>>(
        ui::state_check_pool(), this, [held] { return read_tweak_state(*held); },
        [this, id, generation](std::optional<TweakStatus> status) {
            if (m_entries.value(id).generation == generation)
                answer(id, status);
        });
}

void TweakStateModel::check_scripts(const QList<TweakPtr> &scripts)
{
    if (scripts.isEmpty())
        return;
    if (scripts.size() == 1) {
        check(scripts.first());
        return;
    }
    // Every script's check in one PowerShell process; each answer is its own tweak's.
    QList<QPair<QString, quint64>> asked;
    for (const TweakPtr &tweak : scripts) {
        Entry &entry = m_entries[tweak->meta.id];
        asked.append({tweak->meta.id, ++entry.generation});
        if (!entry.checking) {
            entry.checking = true;
            ++m_outstanding;
        }
    }
    ui::run_in_background<QList<StateAnswer>>(
        ui::state_check_pool(), this, [scripts] { return script_states(scripts, true); },
        [this, asked](QList<StateAnswer> answers) {
            for (qsizetype i = 0; i < asked.size(); ++i) {
                if (m_entries.value(asked[i].first).generation != asked[i].second)
                    continue; // checked again meanwhile
                const QString &state = answers.value(i).state;
                if (state == status_text(TweakStatus::APPLIED))
                    answer(asked[i].first, TweakStatus::APPLIED);
                else if (state == status_text(TweakStatus::DEFAULT))
                    answer(asked[i].first, TweakStatus::DEFAULT);
                else {
                    get_logger(QStringLiteral("TweakCard"))
                        .warning("State check failed for %s: %s", asked[i].first, answers.value(i).message);
                    answer(asked[i].first, std::nullopt); // the check hung or could not start
                }
            }
        });
}

void TweakStateModel::record(const QString &id, std::optional<TweakStatus> status)
{
    ++m_entries[id].generation; // a check still out would bring an older answer
    answer(id, status);
}

void TweakStateModel::answer(const QString &id, std::optional<TweakStatus> status)
{
    Entry &entry = m_entries[id];
    const bool was_out = entry.checking;
    entry.status = status;
    entry.known = true;
    entry.checking = false;
    if (was_out)
        --m_outstanding;
    emit changed(id);
    if (was_out && all_known())
        emit all_checked();
}

bool TweakStateModel::is_known(const QString &id) const
{
    return m_entries.value(id).known;
}

bool TweakStateModel::is_checking(const QString &id) const
{
    return m_entries.value(id).checking;
}

std::optional<TweakStatus> TweakStateModel::status(const QString &id) const
{
    return m_entries.value(id).status;
}
