#include "ui/pages/batch_report.h"

#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "core/tweaks/shared_values.h"

#include <QPointer>

#include <utility>

namespace {

QString t(const char *key, const QVariantHash &values = {}) { return i18n::t(QString::fromLatin1(key), values); }

} // namespace

BatchReport::BatchReport(const TweakEngine *engine, const SharedValues *shared, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_shared(shared)
{ }

QString BatchReport::tweak_count(int count)
{
    return count == 1 ? t("tw_count_one") : t("tw_count_many", {{QStringLiteral("count"), count}});
}

QStringList BatchReport::lines_of(const ChangeResult &result)
{
    QStringList lines;
    for (int i = 0; i < result.outcomes.size(); ++i) {
        const ChangeOutcome &outcome = result.outcomes.at(i);
        const QString name = outcome.name.isEmpty() ? t("tw_tweak_n", {{QStringLiteral("n"), i + 1}}) : outcome.name;
        const QString mark = outcome.applied ? QStringLiteral("\u2713") : QStringLiteral("\u2715");
        if (outcome.message.isEmpty())
            lines << mark + QLatin1Char(' ') + name;
        else if (outcome.message.contains(name, Qt::CaseInsensitive))
            lines << mark + QLatin1Char(' ') + outcome.message;
        else
            lines << QStringLiteral("%1 %2 \u2014 %3").arg(mark, name, outcome.message);
    }
    return lines;
}

QStringList BatchReport::holders_of(const QString &id) const
{
    QStringList holders;
    for (const QString &other : m_shared->sharing_with(id))
        if (m_engine->holds_applied(other))
            holders << other;
    return holders;
}

void BatchReport::toast_with(const QString &message, const QString &level, const QString &action_text,
                             std::function<void(BatchReport *)> fire)
{
    emit notify(message, level);
    const auto action = [self = QPointer<BatchReport>(this), fire = std::move(fire)] {
        if (self)
            fire(self.data());
    };
    emit notify_action(message, level, action_text, action);
}

void BatchReport::batch_ended(const ChangeResult &result, const QStringList &needs_admin)
{
    const int success = result.applied_count();
    const int fail = result.failed_count();
    QStringList applied;
    bool failed_for_rights = false;
    for (const ChangeOutcome &outcome : result.outcomes) {
        if (outcome.applied)
            applied << outcome.id;
        else if (needs_admin.contains(outcome.id))
            failed_for_rights = true;
    }
    const auto restart = [](BatchReport *self) { emit self->restart_as_admin_wanted(); };
    const QString restart_text = t("tw_restart_admin");
    if (fail == 0 && success > 0) {
        // The toast offers to take back what was just applied, one restore a tweak.
        toast_with(t("tw_applied_ok", {{QStringLiteral("tweaks"), tweak_count(success)}}), QStringLiteral("success"),
                   t("undo"), [applied](BatchReport *self) { emit self->restore_wanted(applied); });
    } else {
        const QString text =
            success > 0 ? t("tw_applied_some", {{QStringLiteral("applied"), success}, {QStringLiteral("failed"), fail}})
                        : t("tw_applied_none");
        const QString level = success > 0 ? QStringLiteral("warning") : QStringLiteral("error");
        // A tweak that failed for want of rights: the restart is one click away.
        if (failed_for_rights)
            toast_with(text, level, restart_text, restart);
        else
            emit notify(text, level);
    }
    if (result.restart_required())
        emit notify(t("tw_restart_recommended"), QStringLiteral("warning"));
    emit summary(fail > 0 ? t("tw_summary_failed",
                              {{QStringLiteral("tweaks"), tweak_count(success)}, {QStringLiteral("failed"), fail}})
                          : t("tw_summary", {{QStringLiteral("tweaks"), tweak_count(success)}}));
}

void BatchReport::restore_ended(const QString &id, const QString &name, const RestoreOutcome &outcome)
{
    if (outcome.raised) {
        const QString error = outcome.error.isEmpty() ? t("tw_unexpected") : outcome.error;
        emit notify(t("tw_restore_error", {{QStringLiteral("error"), error}}), QStringLiteral("error"));
        return;
    }
    if (outcome.success) {
        // A value kept for another tweak, or a target that was already so, is said as the journal has it.
        const bool noted = outcome.message.contains(QLatin1String("still needs"))
                           || outcome.message.contains(QLatin1String("was already so"))
                           || outcome.message.contains(QLatin1String(" kept: "));
        emit notify(t("tw_restored", {{QStringLiteral("name"), name}})
                        + (noted ? QStringLiteral(" (") + outcome.message + u')' : QString()),
                    QStringLiteral("success"));
        return;
    }
    // Never applied here while another applied tweak holds its value: nothing
    // changed, and the toast offers to switch that one off.
    const QStringList holders = m_engine->holds_applied(id) ? QStringList() : holders_of(id);
    if (!holders.isEmpty()) {
        QString label;
        if (holders.size() == 1) {
            const TweakPtr holder = m_engine->get(holders.first());
            label = t("tw_switch_off_holder", {{QStringLiteral("name"), holder ? holder->meta.name : holders.first()}});
        } else {
            label = t("tw_switch_off_holders", {{QStringLiteral("count"), int(holders.size())}});
        }
        toast_with(outcome.message, QStringLiteral("warning"), label,
                   [holders](BatchReport *self) { emit self->restore_wanted(holders); });
        return;
    }
    emit notify(t("tw_restore_failed", {{QStringLiteral("name"), name}, {QStringLiteral("message"), outcome.message}}),
                QStringLiteral("error"));
}
