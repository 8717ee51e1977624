#include "catalog/tweak_catalog.h"
#include "core/engine/tweak_engine.h"
#include "platform/simulated/simulated_machine.h"
#include "support/machine_snapshot.h"
#include "support/test_root.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {

// Where two snapshots differ, for a readable failure.
QString difference(const QStringList &now, const QStringList &fresh)
{
    QStringList lines;
    for (const QString &row : now)
        if (!fresh.contains(row))
            lines.append("now:   " + row);
    for (const QString &row : fresh)
        if (!now.contains(row))
            lines.append("fresh: " + row);
    return lines.mid(0, 12).join('\n');
}

} // namespace

/// The whole catalog through the journal: whatever the order, the machine
/// comes back to exactly what it was.
class TestCatalogJournal final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        platform::sim::SimulatedMachine::set_setting(QStringLiteral("elevated"), QStringLiteral("1"));
        m_engine = std::make_unique<TweakEngine>();
        m_engine->register_many(get_all_tweaks());
        for (const TweakPtr &tweak : m_engine->get_all())
            m_ids.append(tweak->meta.id);
    }
    void cleanup()
    {
        m_engine.reset();
        m_root.reset();
        m_ids.clear();
    }

    void twiceAppliedThenRestoredInShuffledOrder();
    void twiceAppliedThenBothRunsUndoneNewestFirst();

private:
    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<TweakEngine> m_engine;
    QStringList m_ids;
};

void TestCatalogJournal::twiceAppliedThenRestoredInShuffledOrder()
{
    const QStringList fresh = machine_snapshot();
    for (int round = 0; round < 2; ++round)
        for (const TweakResult &r : m_engine->apply_tweaks(m_ids, false, true))
            QVERIFY2(r.success, qPrintable(r.message + " | " + r.details));

    QStringList order = m_ids;
    const quint32 seed = QRandomGenerator::global()->generate();
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    const QList<TweakResult> restored = m_engine->restore_tweaks(order);
    for (int i = 0; i < restored.size(); ++i)
        QVERIFY2(restored[i].success, qPrintable(order[i] + ": " + restored[i].message + " | " + restored[i].details));
    const QStringList now = machine_snapshot();
    QVERIFY2(now == fresh, qPrintable(QString("shuffle seed %1\n").arg(seed) + difference(now, fresh)));
    QVERIFY(m_engine->journal().applied_tweaks().isEmpty());
}

void TestCatalogJournal::twiceAppliedThenBothRunsUndoneNewestFirst()
{
    const QStringList fresh = machine_snapshot();
    QList<qint64> runs;
    for (int round = 0; round < 2; ++round) {
        m_engine->apply_tweaks(m_ids, false, true);
        runs.prepend(m_engine->journal().runs(1).front().id);
    }
    for (const qint64 run : runs) {
        const UndoReport report = m_engine->undo_run(run);
        QVERIFY2(report.success, qPrintable(report.message + "\n" + report.failed.join('\n')
                                            + report.changed_by_others.join('\n')));
    }
    const QStringList now = machine_snapshot();
    QVERIFY2(now == fresh, qPrintable(difference(now, fresh)));
}

QTEST_GUILESS_MAIN(TestCatalogJournal)
#include "tst_catalog_journal.moc"
