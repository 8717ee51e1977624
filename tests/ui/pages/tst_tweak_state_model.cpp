#include "ui/pages/tweak_state_model.h"

#include "core/tweaks/powershell_tweak.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_system.h"
#include "support/test_root.h"

#include <QSignalSpy>
#include <QtTest>

using platform::sim::SimulatedMachine;
using platform::sim::SimulatedSystem;

namespace {

TweakPtr script(const QString &id, const QString &check)
{
    TweakMeta meta{id, "Name of " + id, "d", "Tests", "w", "y", "b", "p", true, false, true, true};
    return std::make_shared<PowerShellTweak>(meta, "'APPLIED'", "'RESTORED'", check);
}

} // namespace

class TestTweakStateModel final : public QObject
{
    Q_OBJECT

private slots:
    void scriptChecksShareOneProcessEachAnswerItsOwn()
    {
        // The page's PowerShell checks go out together; a check that hangs is an
        // error for its own tweak, and its neighbours still get their answers.
        TestRoot root;
        SimulatedMachine::set_setting("tool_time_limit_ms", "1500");
        const QList<TweakPtr> tweaks{script("on", "'APPLIED'"), script("hangs", "Start-Sleep 30"),
                                     script("off", "'DEFAULT'"), script("fails", "Write-Error 'no'")};
        TweakStateModel model;
        QSignalSpy done(&model, &TweakStateModel::all_checked);
        const qsizetype before = SimulatedSystem::tool_calls().size();
        model.check_all(tweaks);
        QVERIFY(model.is_checking("on") && model.is_checking("off"));
        QVERIFY(done.wait(20000));
        QCOMPARE(model.status("on"), std::optional<TweakStatus>(TweakStatus::APPLIED));
        QCOMPARE(model.status("hangs"), std::optional<TweakStatus>());
        QCOMPARE(model.status("off"), std::optional<TweakStatus>(TweakStatus::DEFAULT));
        QCOMPARE(model.status("fails"), std::optional<TweakStatus>(TweakStatus::DEFAULT));
        QVERIFY(model.is_known("hangs") && model.all_known());
        // One process, stopped at the limit; the checks after the one that hung in a second.
        QCOMPARE(SimulatedSystem::tool_calls().size() - before, qsizetype(2));
    }
};

QTEST_MAIN(TestTweakStateModel)
#include "tst_tweak_state_model.moc"
