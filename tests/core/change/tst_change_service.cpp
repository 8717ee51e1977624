/*
 * Tests ChangeService on a TweakEngine filled with fake, registry and PowerShell tweaks over a
 * simulated machine. A case registers its tweaks, has check() turn a list of ids into a plan with
 * conflicts and missing rights, and may hand that plan to run() and compare the outcomes. The
 * engine is built anew for each case, so registered ids do not carry over. Registration must come
 * before check(), since an id the engine does not know ends up in unknown_ids.
 */
#include "core/change/change_service.h"
#include "core/tweaks/powershell_tweak.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_system.h"
#include "support/fake_tweak.h"
#include "support/test_root.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Answers success and creates nothing, so no case depends on a real restore point.
class NoRestorePoint final : public RestorePointCreator
{
public:
    std::pair<bool, QString> create_restore_point(const QString &) override { return {true, QStringLiteral("ok")}; }
};

// Tweaks made here differ in id and data but write the same registry value, so two of them with
// different data in one plan conflict.
TweakPtr menu_delay(const QString &id, const QString &data)
{
    return std::make_shared<RegistryTweak>(
        FakeTweak::make_meta(id),
        QList<RegistryValue>{{"HKCU", "Control Panel\\Desktop", "MenuShowDelay", data, platform::RegSz}});
}

} // namespace

class TestChangeService final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkPlansKnownTweaksOnce();
    void conflictingPlanRunsNothing();
    void needsAdminListsWhatLacksRights();
    void runReportsAsData();
    void appliedOnlyWhenTheMachineReadsBack();
    void scriptReadBackIsItsOwnCheck_data();
    void scriptReadBackIsItsOwnCheck();

private:
    // Members are destroyed in reverse order, so the engine goes before the root even when
    // cleanup() has not run. Keep this order of declaration.
    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<TweakEngine> m_engine;
};

void TestChangeService::init()
{
    m_root = std::make_unique<TestRoot>();
    m_engine = std::make_unique<TweakEngine>(std::make_unique<NoRestorePoint>(), [] { return true; });
}

void TestChangeService::cleanup()
{
    m_engine.reset();
    m_root.reset();
}

void TestChangeService::checkPlansKnownTweaksOnce()
{
    m_engine->register_tweak(make_fake("a"));
    m_engine->register_tweak(make_fake("b"));
    // "b" is asked for twice and kept at its first place, and "gone" was never registered. The ids
    // follow the request (b, a), not the registration (a, b).
    const ChangeCheck check = ChangeService(*m_engine).check({"b", "gone", "a", "b"});
    QCOMPARE(check.ids, QStringList({"b", "a"}));
    QCOMPARE(check.plan.unknown_ids, QStringList({"gone"}));
    QVERIFY(!check.has_conflicts());
}

void TestChangeService::conflictingPlanRunsNothing()
{
    auto a = make_fake("a");
    m_engine->register_tweak(a);
    m_engine->register_tweak(menu_delay("fast", "20"));
    m_engine->register_tweak(menu_delay("faster", "0"));
    ChangeService service(*m_engine);
    // "a" conflicts with nothing and stands between the two that do: one conflict stops the whole
    // plan, not just the tweaks in it.
    const ChangeCheck check = service.check({"fast", "a", "faster"});
    QCOMPARE(check.conflicts.size(), 1);
    QVERIFY(
        check.conflicts.front().startsWith("fast and faster both write HKCU\\Control Panel\\Desktop\\MenuShowDelay"));
    const ChangeResult result = service.run(check, {});
    QVERIFY(result.outcomes.isEmpty());
    // The count is the tweak's own, so a run that applied it and merely returned no outcomes would
    // still be caught.
    QCOMPARE(a->applies.load(), 0);
}

void TestChangeService::needsAdminListsWhatLacksRights()
{
    m_engine->register_tweak(make_fake("plain"));
    m_engine->register_tweak(make_fake("elevated", "Gaming", true));
    // The setting "elevated" is the machine's; the tweak id of the same spelling is unrelated to
    // it.
    platform::sim::SimulatedMachine::set_setting("elevated", "0");
    ChangeCheck check = ChangeService(*m_engine).check({"plain", "elevated"});
    QVERIFY(!check.is_admin);
    QCOMPARE(check.needs_admin, QStringList({"elevated"}));
    platform::sim::SimulatedMachine::set_setting("elevated", "1");
    // The first ChangeCheck is a value with the answers of its time, so changed rights show only
    // in a new check.
    check = ChangeService(*m_engine).check({"plain", "elevated"});
    QVERIFY(check.is_admin);
    QVERIFY(check.needs_admin.isEmpty());
}

void TestChangeService::runReportsAsData()
{
    auto ok = make_fake("ok", "Gaming", false, true);
    auto refused = make_fake("refused");
    refused->apply_succeeds = false;
    m_engine->register_tweak(ok);
    m_engine->register_tweak(refused);
    ChangeService service(*m_engine);
    // A QSignalSpy records only what is emitted after its construction, so all three must exist
    // before run().
    QSignalSpy steps(&service, &ChangeService::progress);
    QSignalSpy made(&service, &ChangeService::changes_made);
    QSignalSpy finished(&service, &ChangeService::finished);
    const ChangeResult result = service.run(service.check({"ok", "refused"}), {RunKind::Batch, false, false});
    QCOMPARE(result.outcomes.size(), 2);
    QCOMPARE(result.outcomes[0].id, QStringLiteral("ok"));
    QCOMPARE(result.outcomes[0].name, QStringLiteral("Name of ok"));
    // The refused tweak stays in the outcomes with its message, so applied and failed add up to
    // the two asked for.
    QVERIFY(result.outcomes[0].applied);
    QVERIFY(!result.outcomes[1].applied);
    QCOMPARE(result.outcomes[1].message, QStringLiteral("refused"));
    QCOMPARE(result.applied_count(), 1);
    QCOMPARE(result.failed_count(), 1);
    QVERIFY(result.restart_required());
    // How many steps are reported is left open; only the last one must have reached 2, the number
    // of tweaks.
    QVERIFY(!steps.isEmpty());
    QCOMPARE(steps.last().at(0).value<ChangeStep>().current, 2);
    QCOMPARE(made.size(), 1);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).value<ChangeResult>().applied_count(), 1);
}

void TestChangeService::appliedOnlyWhenTheMachineReadsBack()
{
    // The script runs and answers success, but the state check does not find it applied.
    m_engine->register_tweak(std::make_shared<PowerShellTweak>(FakeTweak::make_meta("script"), "Write-Output done",
                                                               QString(), "Write-Output NOPE"));
    // The counterpart: a registry value that does read back, in the same run, so one unconfirmed
    // tweak does not spoil the other.
    m_engine->register_tweak(menu_delay("value", "20"));
    ChangeService service(*m_engine);
    const ChangeResult result = service.run(service.check({"script", "value"}), {RunKind::Batch, false, false});
    QCOMPARE(result.outcomes.size(), 2);
    QVERIFY(!result.outcomes[0].applied);
    QVERIFY(result.outcomes[1].applied);
    QCOMPARE(result.applied_count(), 1);
}

void TestChangeService::scriptReadBackIsItsOwnCheck_data()
{
    QTest::addColumn<QString>("apply");
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<TweakStatus>("state");
    // Prints APPLIED only while memory compression is off. The apply scripts of the last two rows
    // leave it on, hence DEFAULT.
    const QString check = "(Get-MMAgent).MemoryCompression | ForEach-Object { if ($_ -eq $false) { 'APPLIED' } else { 'DEFAULT' } }";
    QTest::newRow("confirmed") << "Disable-MMAgent -MemoryCompression -ErrorAction SilentlyContinue; Write-Output 'APPLIED'" << check << true << TweakStatus::APPLIED;
    QTest::newRow("not confirmed") << "Write-Output 'done'" << check << false << TweakStatus::DEFAULT;
    QTest::newRow("script fails") << "Write-Error 'refused'" << check << false << TweakStatus::DEFAULT;
}

void TestChangeService::scriptReadBackIsItsOwnCheck()
{
    // The check that ran with the script, in its process, is the read-back:
    // the state before and the change with its check, two processes in all,
    // and the state the card then shows comes with the outcome.
    QFETCH(QString, apply);
    QFETCH(QString, check);
    QFETCH(bool, applied);
    QFETCH(TweakStatus, state);
    platform::sim::SimulatedMachine::set_setting("elevated", "1"); // memory compression is the machine's
    m_engine->register_tweak(std::make_shared<PowerShellTweak>(FakeTweak::make_meta("script"), apply,
                                                               "Enable-MMAgent -MemoryCompression -ErrorAction SilentlyContinue; Write-Output 'RESTORED'", check));
    ChangeService service(*m_engine);
    // Taken before check() as well as run(), because the two expected processes are counted over
    // both calls together.
    const qsizetype before = platform::sim::SimulatedSystem::tool_calls().size();
    const ChangeResult result = service.run(service.check({"script"}), {RunKind::Switch, false, true});
    QCOMPARE(platform::sim::SimulatedSystem::tool_calls().size(), before + 2);
    QCOMPARE(result.outcomes.size(), 1);
    QCOMPARE(result.outcomes[0].applied, applied);
    QCOMPARE(result.outcomes[0].state_after, std::optional<TweakStatus>(state));
    // Asked after the processes were counted, so a process started by this call could not disturb
    // that number.
    QCOMPARE(m_engine->get("script")->get_current_state(), state);
    // The run is journaled in every row, also where the tweak did not end up applied.
    QCOMPARE(m_engine->journal().runs().size(), 1);
}

QTEST_MAIN(TestChangeService)
#include "tst_change_service.moc"
