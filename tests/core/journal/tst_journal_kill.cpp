#include "catalog/tweak_catalog.h"
#include "core/engine/tweak_engine.h"
#include "core/journal/change_journal.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/program_root.h"
#include "platform/simulated/simulated_machine.h"
#include "support/machine_snapshot.h"
#include "support/test_root.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <cstdio>

namespace {

constexpr const char *ChildEnv = "TOVIK_KILL_CHILD_ROOT";
constexpr int BatchSize = 30;

QStringList batch_ids()
{
    QStringList ids;
    for (const TweakPtr &tweak : get_all_tweaks())
        if (dynamic_cast<const RegistryTweak *>(tweak.get()) && ids.size() < BatchSize)
            ids.append(tweak->meta.id);
    return ids;
}

// The child: applies the batch with backups, saying when it starts and ends.
int child_main()
{
    platform::set_program_root(qEnvironmentVariable(ChildEnv));
    TweakEngine engine;
    engine.register_many(get_all_tweaks());
    const QStringList ids = batch_ids();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    engine.apply_tweaks(ids, false, true);
    std::fputs("done\n", stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace

/// A process applying a batch is killed at random moments: the journal still
/// opens, the run is unfinished, and undoing it gives the machine back.
class TestJournalKill final : public QObject
{
    Q_OBJECT

private slots:
    void killedBatchesAreUndone();

private:
    // Starts the child and waits for its "ready"; then kills it after delay_ms
    // (never, when negative). Answers how long the batch ran, in ms.
    qint64 run_child(const TestRoot &root, int delay_ms, bool *finished)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ChildEnv, root.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForStarted(10000))
            return -1;
        while (!child.canReadLine() && child.waitForReadyRead(10000)) {
        }
        child.readLine();
        QElapsedTimer ran;
        ran.start();
        if (delay_ms >= 0) {
            QThread::msleep(ulong(delay_ms));
            child.kill(); // SIGKILL
        }
        child.waitForFinished(30000);
        *finished = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        return ran.elapsed();
    }
};

void TestJournalKill::killedBatchesAreUndone()
{
    TestRoot root;
    platform::sim::SimulatedMachine::set_setting(QStringLiteral("elevated"), QStringLiteral("1"));
    const QStringList fresh = machine_snapshot();
    QList<TweakPtr> catalog = get_all_tweaks();

    bool finished = false;
    const qint64 whole = run_child(root, -1, &finished);
    QVERIFY(finished && whole > 0);
    {
        TweakEngine engine;
        engine.register_many(catalog);
        QVERIFY(engine.undo_run(engine.journal().runs(1).front().id).success);
    }
    QCOMPARE(machine_snapshot(), fresh);

    int unfinished = 0;
    for (int round = 0; round < 50; ++round) {
        const int delay = int(QRandomGenerator::global()->bounded(qint64(whole) + 1));
        run_child(root, delay, &finished);
        TweakEngine engine;
        engine.register_many(catalog);
        ChangeJournal &journal = engine.journal();
        QVERIFY2(journal.is_open(), qPrintable(journal.error_text()));
        const QList<JournalRun> runs = journal.runs(1);
        if (runs.isEmpty() || runs.front().kind == RunKind::Undo) {
            QVERIFY(!finished); // killed before its run began
            QCOMPARE(machine_snapshot(), fresh);
            continue;
        }
        if (finished)
            QVERIFY(!runs.front().unfinished); // a kill may also land after the run was finished
        unfinished += runs.front().unfinished ? 1 : 0;
        const UndoReport undone = engine.undo_run(runs.front().id);
        QVERIFY2(undone.success, qPrintable(QString("round %1, killed after %2 ms: ").arg(round).arg(delay)
                                            + undone.message + undone.changed_by_others.join('\n')));
        const QStringList now = machine_snapshot();
        QVERIFY2(now == fresh, qPrintable(QString("round %1, killed after %2 ms").arg(round).arg(delay)));
    }
    qInfo("%d of 50 runs were cut short", unfinished);
    QVERIFY(unfinished > 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildEnv))
        return child_main();
    TestJournalKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journal_kill.moc"
