#include "core/tweaks/powershell_tweak.h"
#include "core/tweaks/state_checks.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_system.h"
#include "support/test_root.h"

#include <QTemporaryDir>
#include <QtTest>

using platform::sim::SimulatedMachine;
using platform::sim::SimulatedSystem;

Q_DECLARE_METATYPE(TweakStatus)

namespace {

const QString HighPerformance = "8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c";

// A multi-line catalog script: a line feed, each line indented by 16 spaces and
// ended by a line feed, then 12 spaces.
QString lines(const QStringList &body)
{
    QString script = "\n";
    for (const QString &line : body)
        script += QString(16, ' ') + line + "\n";
    return script + QString(12, ' ');
}

struct CatalogScripts
{
    QString id, name, apply, restore, check, facet;
};

// The eight PowerShell tweaks of the catalog, script for script.
QList<CatalogScripts> catalog()
{
    return {
        {"perf_disable_mem_compression", "Disable Memory Compression",
         "Disable-MMAgent -MemoryCompression -ErrorAction SilentlyContinue; Write-Output 'APPLIED'",
         "Enable-MMAgent -MemoryCompression -ErrorAction SilentlyContinue; Write-Output 'RESTORED'",
         "(Get-MMAgent).MemoryCompression | ForEach-Object { if ($_ -eq $false) { 'APPLIED' } else { 'DEFAULT' } }",
         "memory"},
        {"power_high_performance", "Set High Performance Power Plan",
         lines({"powercfg /setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c",
                "if ($LASTEXITCODE -ne 0) { powercfg -duplicatescheme 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c | Out-Null; powercfg /setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c }",
                "$active = powercfg /getactivescheme",
                "if ($active -match \"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c\") { Write-Output \"APPLIED\" } else { Write-Error \"The High performance plan could not be activated.\"; exit 1 }"}),
         lines({"powercfg /setactive 381b4222-f694-41f0-9685-ff5bb260df2e", "Write-Output \"RESTORED\""}),
         lines({"$active = powercfg /getactivescheme",
                "if ($active -match \"8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c\") { \"APPLIED\" } else { \"DEFAULT\" }"}),
         "power"},
        {"power_disable_hibernate", "Disable Hibernate", "powercfg /hibernate off; Write-Output 'APPLIED'",
         "powercfg /hibernate on; Write-Output 'RESTORED'",
         lines({"$h = Get-ItemProperty -Path \"HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Power\" -Name HibernateEnabled -ErrorAction SilentlyContinue",
                "if ($h -and $h.HibernateEnabled -eq 0) { \"APPLIED\" } else { \"DEFAULT\" }"}),
         "hibernate"},
        {"storage_disable_defrag_ssd", "Optimize Drives \u2013 Disable Scheduled Defrag",
         lines({"Disable-ScheduledTask -TaskName \"ScheduledDefrag\" -TaskPath \"\\Microsoft\\Windows\\Defrag\\\" -ErrorAction SilentlyContinue",
                "Write-Output \"APPLIED\""}),
         lines({"Enable-ScheduledTask -TaskName \"ScheduledDefrag\" -TaskPath \"\\Microsoft\\Windows\\Defrag\\\" -ErrorAction SilentlyContinue",
                "Write-Output \"RESTORED\""}),
         lines({"$t = Get-ScheduledTask -TaskName \"ScheduledDefrag\" -TaskPath \"\\Microsoft\\Windows\\Defrag\\\" -ErrorAction SilentlyContinue",
                "if ($t -and $t.State -eq \"Disabled\") { \"APPLIED\" } else { \"DEFAULT\" }"}),
         "defrag"},
        {"stor_disable_defrag_task", "Disable Scheduled Defrag Task",
         "Disable-ScheduledTask -TaskName \"ScheduledDefrag\" -TaskPath \"\\Microsoft\\Windows\\Defrag\\\" -ErrorAction SilentlyContinue; \"APPLIED\"",
         "Enable-ScheduledTask -TaskName \"ScheduledDefrag\" -TaskPath \"\\Microsoft\\Windows\\Defrag\\\" -ErrorAction SilentlyContinue; \"RESTORED\"",
         "$t=Get-ScheduledTask -TaskName ScheduledDefrag -TaskPath \"\\Microsoft\\Windows\\Defrag\\\" -EA SilentlyContinue; if($t -and $t.State -eq \"Disabled\"){\"APPLIED\"}else{\"DEFAULT\"}",
         "defrag"},
        {"cpu_high_perf_plan", "Activate High Performance Plan",
         "powercfg /setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c; if($LASTEXITCODE -ne 0){powercfg -duplicatescheme 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c|Out-Null; powercfg /setactive 8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c}; "
         "$a=powercfg /getactivescheme; if($a -match \"8c5e7fda\"){\"APPLIED\"}else{Write-Error \"The High performance plan could not be activated.\"; exit 1}",
         "powercfg /setactive 381b4222-f694-41f0-9685-ff5bb260df2e; \"RESTORED\"",
         "$a=powercfg /getactivescheme; if($a -match \"8c5e7fda\"){\"APPLIED\"}else{\"DEFAULT\"}", "power"},
        {"hw_disable_hibernate", "Disable Hibernate", "powercfg /hibernate off; \"APPLIED\"", "powercfg /hibernate on; \"RESTORED\"",
         "$h=Get-ItemProperty HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Power -Name HibernateEnabled -EA SilentlyContinue; if($h -and $h.HibernateEnabled -eq 0){\"APPLIED\"}else{\"DEFAULT\"}",
         "hibernate"},
        {"perf_mem_compress_off", "Disable Memory Compression",
         "Disable-MMAgent -MemoryCompression -EA SilentlyContinue; 'APPLIED'",
         "Enable-MMAgent -MemoryCompression -EA SilentlyContinue; 'RESTORED'",
         "if((Get-MMAgent).MemoryCompression -eq $false){'APPLIED'}else{'DEFAULT'}", "memory"},
    };
}

// What the facet a catalog tweak changes looks like on the machine.
bool changed_on_machine(const QString &facet)
{
    if (facet == "memory")
        return !SimulatedSystem::memory_compression();
    if (facet == "power")
        return SimulatedSystem::active_power_scheme() == HighPerformance;
    if (facet == "hibernate") {
        const auto value = platform::registry().read("HKLM", "SYSTEM\\CurrentControlSet\\Control\\Power", "HibernateEnabled");
        return value && value->data.toULongLong() == 0;
    }
    return SimulatedSystem::task_state("\\Microsoft\\Windows\\Defrag\\", "ScheduledDefrag") == "Disabled";
}

PowerShellTweak make(const QString &name, const QString &apply, const QString &restore = {}, const QString &check = {},
                     const QString &indicator = "APPLIED")
{
    TweakMeta meta{"ps_test", name, "d", "Tests", "w", "y", "b", "p", true, false, true, true};
    return PowerShellTweak(meta, apply, restore, check, indicator);
}

void use_settings(const QStringList &settings, QTemporaryDir &emptyTools)
{
    for (int i = 0; i + 1 < settings.size(); i += 2) {
        if (settings[i] == "no_tools")
            qputenv("TOVIK_TOOLS_DIR", emptyTools.path().toUtf8());
        else
            SimulatedMachine::set_setting(settings[i], settings[i + 1]);
    }
}

} // namespace

class TestPowerShellTweak final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        SimulatedMachine::set_setting("elevated", "1");
    }
    void cleanup()
    {
        m_root.reset();
        qunsetenv("TOVIK_TOOLS_DIR");
    }

    void catalogTweakAppliesReportsAndRestores_data();
    void catalogTweakAppliesReportsAndRestores();
    void highPerformancePlanIsCreatedWhenMissing_data();
    void highPerformancePlanIsCreatedWhenMissing();
    void withoutCheckScriptStateIsUnknownAndItStillApplies();
    void checkRules_data();
    void checkRules();
    void applyOutcomes_data();
    void applyOutcomes();
    void restoreOutcomes_data();
    void restoreOutcomes();
    void checksOfManyTweaksInOneProcess();
    void oneCheckAnswersForItsOwnTweak_data();
    void oneCheckAnswersForItsOwnTweak();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestPowerShellTweak::catalogTweakAppliesReportsAndRestores_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("apply");
    QTest::addColumn<QString>("restore");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("facet");
    for (const CatalogScripts &s : catalog())
        QTest::newRow(qPrintable(s.id)) << s.name << s.apply << s.restore << s.check << s.facet;
}

void TestPowerShellTweak::catalogTweakAppliesReportsAndRestores()
{
    QFETCH(QString, name);
    QFETCH(QString, apply);
    QFETCH(QString, restore);
    QFETCH(QString, check);
    QFETCH(QString, facet);
    const PowerShellTweak tweak = make(name, apply, restore, check);
    QCOMPARE(tweak.get_current_state(), TweakStatus::DEFAULT);
    QCOMPARE(tweak.get_current_values(), (RawValues{{"state", "DEFAULT"}}));
    QVERIFY(!changed_on_machine(facet));

    const int before = SimulatedSystem::tool_calls().size();
    const TweakResult applied = tweak.apply();
    QVERIFY2(applied.success, qPrintable(applied.message));
    QCOMPARE(applied.message, "'" + name + "' applied.");
    QCOMPARE(applied.details, "APPLIED");
    QCOMPARE(applied.original_values, (RawValues{{"state", "DEFAULT"}}));
    QCOMPARE(SimulatedSystem::tool_calls().size(), before + 2); // the check, then the script and the check again in one
    QVERIFY(changed_on_machine(facet));
    QCOMPARE(tweak.get_current_state(), TweakStatus::APPLIED);
    // The other catalog's check for the same setting agrees.
    for (const CatalogScripts &other : catalog()) {
        if (other.facet == facet)
            QCOMPARE(make(other.name, other.apply, {}, other.check).get_current_state(), TweakStatus::APPLIED);
    }

    const TweakResult restored = tweak.restore(std::nullopt);
    QVERIFY2(restored.success, qPrintable(restored.message));
    QCOMPARE(restored.message, "'" + name + "' restored.");
    QCOMPARE(restored.details, "RESTORED");
    QVERIFY(!changed_on_machine(facet));
    QCOMPARE(tweak.get_current_state(), TweakStatus::DEFAULT);
}

void TestPowerShellTweak::highPerformancePlanIsCreatedWhenMissing_data()
{
    QTest::addColumn<QString>("apply");
    QTest::addColumn<QString>("check");
    for (const CatalogScripts &s : catalog()) {
        if (s.facet == "power")
            QTest::newRow(qPrintable(s.id)) << s.apply << s.check;
    }
}

void TestPowerShellTweak::highPerformancePlanIsCreatedWhenMissing()
{
    QFETCH(QString, apply);
    QFETCH(QString, check);
    QVERIFY(SimulatedSystem::remove_power_scheme(HighPerformance));
    const PowerShellTweak tweak = make("Plan", apply, {}, check);
    QVERIFY(tweak.apply().success);
    QCOMPARE(tweak.get_current_state(), TweakStatus::APPLIED);
}

void TestPowerShellTweak::withoutCheckScriptStateIsUnknownAndItStillApplies()
{
    const PowerShellTweak tweak = make("No check", "Write-Output 'APPLIED'");
    QCOMPARE(tweak.get_current_state(), TweakStatus::UNKNOWN);
    QCOMPARE(tweak.get_current_values(), RawValues());
    const TweakResult r = tweak.apply();
    QVERIFY(r.success);
    QCOMPARE(r.original_values, RawValues());
    QCOMPARE(SimulatedSystem::tool_calls().size(), 1); // only the apply script ran
}

void TestPowerShellTweak::checkRules_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<TweakStatus>("state");
    QTest::addColumn<QString>("stored");
    QTest::newRow("prints the indicator") << "'APPLIED'" << "APPLIED" << QStringList() << TweakStatus::APPLIED << "APPLIED";
    QTest::newRow("indicator but non-zero exit") << "Write-Output 'APPLIED'; exit 1" << "APPLIED" << QStringList()
                                                 << TweakStatus::DEFAULT << "unknown";
    QTest::newRow("indicator inside longer text") << "'NOT APPLIED'" << "APPLIED" << QStringList()
                                                  << TweakStatus::APPLIED << "NOT APPLIED";
    QTest::newRow("letter case counts") << "'applied'" << "APPLIED" << QStringList() << TweakStatus::DEFAULT << "applied";
    QTest::newRow("own indicator") << "'Status: ON'" << "ON" << QStringList() << TweakStatus::APPLIED << "Status: ON";
    QTest::newRow("answer from the error stream") << "[Console]::Error.WriteLine('APPLIED')" << "APPLIED" << QStringList()
                                                  << TweakStatus::APPLIED << "APPLIED";
    QTest::newRow("check hangs") << "Start-Sleep 30" << "APPLIED" << QStringList{"tool_time_limit_ms", "300"} << TweakStatus::DEFAULT << "unknown";
    QTest::newRow("undecodable output around the indicator")
        << "'APPLIED'" << "APPLIED" << QStringList{"tool_garbled", "1"} << TweakStatus::APPLIED
        << QString(QChar::ReplacementCharacter) + QChar::ReplacementCharacter + "APPLIED\r\n" + QChar::ReplacementCharacter + "(";
    QTest::newRow("no PowerShell") << "'APPLIED'" << "APPLIED" << QStringList{"no_tools", ""} << TweakStatus::DEFAULT << "unknown";
}

void TestPowerShellTweak::checkRules()
{
    QFETCH(QString, check);
    QFETCH(QString, indicator);
    QFETCH(QStringList, settings);
    QFETCH(TweakStatus, state);
    QFETCH(QString, stored);
    QTemporaryDir emptyTools;
    use_settings(settings, emptyTools);
    const PowerShellTweak tweak = make("Check", "'APPLIED'", {}, check, indicator);
    QCOMPARE(tweak.get_current_state(), state);
    QCOMPARE(tweak.get_current_values(), (RawValues{{"state", stored}}));
}

void TestPowerShellTweak::applyOutcomes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");
    QTest::newRow("prints nothing") << "" << "'APPLIED'" << QStringList() << true << "'Tweak' applied." << "";
    QTest::newRow("error stream only, exit 0") << "[Console]::Error.WriteLine('reboot later')" << "'APPLIED'" << QStringList() << true
                                               << "'Tweak' applied." << "reboot later";
    QTest::newRow("output is not examined") << "'DEFAULT'" << "'APPLIED'" << QStringList() << true << "'Tweak' applied." << "DEFAULT";
    // Success needs the check to see the change afterwards: a PowerShell that
    // does nothing and exits 0 (Wine's stub) must not pass as applied.
    QTest::newRow("check still says not applied") << "'done'" << "'DEFAULT'" << QStringList() << false
        << "Apply failed: the script ended without error, but the check afterwards does not show the change "
           "(it answered \"DEFAULT\")." << "done";
    QTest::newRow("check answers nothing") << "" << "Start-Sleep 0" << QStringList() << false
        << "Apply failed: the script ended without error, but the check afterwards does not show the change "
           "(it answered nothing)." << "";
    QTest::newRow("fails with an error") << "Write-Error 'Access is denied.'" << "'APPLIED'" << QStringList() << false
                                         << "Apply failed: Access is denied." << "";
    QTest::newRow("fails after output") << "Write-Output 'half done'; exit 2" << "'APPLIED'" << QStringList() << false
                                        << "Apply failed: half done" << "";
    QTest::newRow("unknown to PowerShell") << "Set-Nothing -Now" << "'APPLIED'" << QStringList() << false
                                           << "Apply failed: Set-Nothing : The term 'Set-Nothing' is not recognized as "
                                              "the name of a cmdlet, function, script file, or operable program "
                                              "(simulated Windows PowerShell).\r\n    + CategoryInfo          : "
                                              "ObjectNotFound: (Set-Nothing:String) [], CommandNotFoundException" << "";
    QTest::newRow("times out") << "Start-Sleep 30" << "'APPLIED'" << QStringList{"tool_time_limit_ms", "300"} << false
                               << "Apply failed: The command 'powershell -NoProfile -ExecutionPolicy Bypass -Command "
                                  "\"Start-Sleep 30\"' did not finish within 60 s and was stopped." << "";
    QTest::newRow("PowerShell missing") << "'x'" << "'APPLIED'" << QStringList{"no_tools", ""} << false
                                        << "Apply failed: The command 'powershell -NoProfile -ExecutionPolicy Bypass "
                                           "-Command 'x'' could not be started: the program was not found." << "";
    QTest::newRow("slow start") << "'done'" << "'APPLIED'" << QStringList{"tool_delay_ms", "100"} << true
                                << "'Tweak' applied." << "done";
}

void TestPowerShellTweak::applyOutcomes()
{
    QFETCH(QString, script);
    QFETCH(QString, check);
    QFETCH(QStringList, settings);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(QString, details);
    QTemporaryDir emptyTools;
    use_settings(settings, emptyTools);
    const TweakResult r = make("Tweak", script, {}, check).apply();
    QCOMPARE(r.success, success);
    QCOMPARE(r.message, message);
    QCOMPARE(r.details, details);
    QVERIFY(!r.requires_restart);
    QCOMPARE(r.original_values.size(), 1);
}

void TestPowerShellTweak::restoreOutcomes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("limit");
    QTest::newRow("no restore script") << "" << "'DEFAULT'" << false << "No restore script defined for this tweak." << ""
                                       << 0 << "";
    QTest::newRow("restores") << "'RESTORED'" << "'DEFAULT'" << true << "'Tweak' restored." << "RESTORED" << 1 << "";
    QTest::newRow("fails") << "Write-Error 'no way back'" << "'DEFAULT'" << false << "Restore failed: no way back" << ""
                           << 1 << "";
    QTest::newRow("times out") << "Start-Sleep 30" << "'DEFAULT'" << false
                               << "Restore failed: The command 'powershell -NoProfile -ExecutionPolicy Bypass -Command "
                                  "\"Start-Sleep 30\"' did not finish within 60 s and was stopped." << "" << 1 << "300";
    QTest::newRow("check still says applied") << "'RESTORED'" << "'APPLIED'" << false
        << "Restore failed: the script ended without error, but the check afterwards does not show the original "
           "state (it answered \"APPLIED\")." << "RESTORED" << 1 << "";
    QTest::newRow("check answers nothing") << "'RESTORED'" << "Start-Sleep 0" << false
        << "Restore failed: the script ended without error, but the check afterwards does not show the original "
           "state (it answered nothing)." << "RESTORED" << 1 << "";
}

void TestPowerShellTweak::restoreOutcomes()
{
    QFETCH(QString, script);
    QFETCH(QString, check);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(QString, details);
    QFETCH(int, processes);
    QFETCH(QString, limit);
    if (!limit.isEmpty())
        SimulatedMachine::set_setting("tool_time_limit_ms", limit);
    const TweakResult r = make("Tweak", "'APPLIED'", script, check).restore(RawValues{{"state", "APPLIED"}});
    QCOMPARE(r.success, success);
    QCOMPARE(r.message, message);
    QCOMPARE(r.details, details);
    QCOMPARE(SimulatedSystem::tool_calls().size(), processes);
}

void TestPowerShellTweak::checksOfManyTweaksInOneProcess()
{
    // Every catalog check, once with the machine as it is and once after one of them applied.
    const auto shared = [](const QString &name, const QString &apply, const QString &restore, const QString &check) {
        TweakMeta meta{"ps_test", name, "d", "Tests", "w", "y", "b", "p", true, false, true, true};
        return std::make_shared<PowerShellTweak>(meta, apply, restore, check);
    };
    QList<TweakPtr> tweaks;
    for (const CatalogScripts &s : catalog())
        tweaks.append(shared(s.name, s.apply, s.restore, s.check));
    tweaks.append(shared("Failing", "'x'", {}, "Write-Error 'no'"));
    QVERIFY(tweaks.first()->apply().success);
    QStringList alone;
    for (const TweakPtr &t : tweaks)
        alone.append(status_text(t->get_current_state()));
    const qsizetype before = SimulatedSystem::tool_calls().size();
    const QList<StateAnswer> together = check_states(tweaks);
    QCOMPARE(SimulatedSystem::tool_calls().size(), before + 1);
    QStringList states;
    for (const StateAnswer &a : together)
        states.append(a.state);
    QCOMPARE(states, alone);
    QCOMPARE(states.first(), QString("applied"));
    QCOMPARE(states.last(), QString("default"));

    // A check that ends the process leaves the others unanswered: each is asked alone then.
    tweaks.append(shared("Exits", "'x'", {}, "'APPLIED'; exit 3"));
    alone.append(status_text(tweaks.last()->get_current_state()));
    states.clear();
    for (const StateAnswer &a : check_states(tweaks))
        states.append(a.state);
    QCOMPARE(states, alone);
}

void TestPowerShellTweak::oneCheckAnswersForItsOwnTweak_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("processes");
    QTest::newRow("fails") << "Write-Error 'no'" << "" << "default" << 1;
    // Asked again alone, its own exit code answers; the checks after it run in a new process.
    QTest::newRow("ends the process") << "'APPLIED'; exit 3" << "" << "default" << 3;
    // Stopped at the limit: an error for it alone; the checks after it run in a new process.
    QTest::newRow("hangs") << "Start-Sleep 30" << "1500" << "error" << 2;
}

void TestPowerShellTweak::oneCheckAnswersForItsOwnTweak()
{
    QFETCH(QString, check);
    QFETCH(QString, limit);
    QFETCH(QString, state);
    QFETCH(int, processes);
    // Between an applied tweak and one that is not, so that an answer taken
    // for a neighbour's would show.
    const QList<CatalogScripts> scripts = catalog();
    const auto shared = [](const CatalogScripts &s) {
        TweakMeta meta{s.id, s.name, "d", "Tests", "w", "y", "b", "p", true, false, true, true};
        return std::make_shared<PowerShellTweak>(meta, s.apply, s.restore, s.check);
    };
    const TweakPtr applied = shared(scripts.at(0));
    QVERIFY(applied->apply().success);
    TweakMeta meta{"odd", "Odd", "d", "Tests", "w", "y", "b", "p", true, false, true, true};
    const QList<TweakPtr> tweaks{applied, std::make_shared<PowerShellTweak>(meta, "'x'", QString(), check),
                                 shared(scripts.at(1))};
    if (!limit.isEmpty())
        SimulatedMachine::set_setting("tool_time_limit_ms", limit);
    const qsizetype before = SimulatedSystem::tool_calls().size();
    const QList<StateAnswer> answers = script_states(tweaks);
    QCOMPARE(SimulatedSystem::tool_calls().size() - before, qsizetype(processes));
    QCOMPARE(answers.size(), 3);
    QCOMPARE(answers[0].state, QString("applied"));
    QCOMPARE(answers[1].state, state);
    QCOMPARE(answers[1].message.isEmpty(), state != "error");
    QCOMPARE(answers[2].state, QString("default"));
}

QTEST_GUILESS_MAIN(TestPowerShellTweak)
#include "tst_powershell_tweak.moc"
