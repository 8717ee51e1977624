#include "core/keep/drift_reapply.h"

#include "core/engine/tweak_engine.h"
#include "core/engine/value_writes.h"

#include <QHash>

namespace {

// What the applying run left in the value (its write, read back).
StoredValue leftByRun(const ValueChange &change)
{
    return change.read_back;
}

} // namespace

QString DriftReapply::outcome_text(int values, int tweaks)
{
    return QStringLiteral("kept after an outside change: %1 value(s) of %2 tweak(s) put back").arg(values).arg(tweaks);
}

KeepReport DriftReapply::run()
{
    KeepReport report;
    ChangeJournal &journal = m_engine.journal();
    QStringList again;
    QHash<QString, QList<ValueChange>> revertedOf;
    for (const DriftItem &item : m_engine.check_drift()) {
        const QString label = QStringLiteral("%1 (%2)").arg(item.tweak_id, item.name);
        QList<ValueChange> values;
        for (const ValueChange &v : journal.run_details(item.run_id).values) {
            if (v.tweak_id == item.tweak_id && v.outcome == QLatin1String("ok"))
                values << v;
        }
        if (values.isEmpty()) {
            report.not_checked << label + QStringLiteral(": now %1; the journal holds none of its values, so it is "
                                                         "left for you to re-apply")
                                              .arg(item.state);
            continue;
        }
        QList<ValueChange> reverted;
        QStringList byHand;
        for (const ValueChange &v : values) {
            const StoredValue now = ValueWrites::read(v.key);
            if (now.same_as(leftByRun(v)))
                continue;
            const std::optional<StoredValue> original = journal.original_value(v.key);
            if (now.same_as(original ? *original : v.before))
                reverted << v;
            else
                byHand << QStringLiteral("%1 is %2, applied as %3").arg(v.key.text(), now.display(), leftByRun(v).display());
        }
        if (!byHand.isEmpty()) {
            report.changed_by_hand << label + QStringLiteral(": ") + byHand.join(QStringLiteral("; "))
                                          + QStringLiteral(" (left as it is)");
            continue;
        }
        if (reverted.isEmpty()) {
            report.not_checked << label + QStringLiteral(": now %1 while its values still hold; left as it is")
                                              .arg(item.state);
            continue;
        }
        again << item.tweak_id;
        revertedOf.insert(item.tweak_id, reverted);
    }
    if (again.isEmpty())
        return report;

    const QList<TweakResult> results = m_engine.apply_run(again, {RunKind::Keep, false, true});
    const QList<JournalRun> last = journal.runs(1);
    if (!last.isEmpty() && last.front().kind == RunKind::Keep)
        report.run_id = last.front().id;
    int values = 0;
    for (int i = 0; i < again.size(); ++i) {
        const QString &id = again[i];
        if (i >= results.size() || !results[i].success) {
            report.failed << QStringLiteral("%1: %2").arg(id, i < results.size() ? results[i].message
                                                                                 : QStringLiteral("not run"));
            continue;
        }
        bool whole = true;
        for (const ValueChange &v : revertedOf.value(id)) {
            const StoredValue now = ValueWrites::read(v.key);
            if (now.same_as(leftByRun(v))) {
                report.put_back << QStringLiteral("%1: Windows had put back %2; %3 again (read back)")
                                       .arg(v.key.text(), (journal.original_value(v.key).value_or(v.before)).display(),
                                            now.display());
                ++values;
            } else {
                whole = false;
                report.failed << QStringLiteral("%1: %2 reads %3 after applying").arg(id, v.key.text(), now.display());
            }
        }
        if (whole)
            ++report.tweaks_put_back;
    }
    if (report.run_id != 0)
        journal.finish_run(report.run_id, outcome_text(values, report.tweaks_put_back));
    return report;
}
