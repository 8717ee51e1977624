#include "catalog/tweak_catalog.h"
#include "core/engine/quick_optimize.h"
#include "core/engine/tweak_engine.h"
#include "core/tweaks/powershell_tweak.h"
#include "core/tweaks/preference_only.h"
#include "core/tweaks/registry_tweak.h"
#include "core/tweaks/service_start.h"
#include "core/tweaks/shared_values.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "platform/simulated/simulated_services.h"
#include "platform/simulated/simulated_system.h"
#include "support/test_root.h"
#include "ui/pages/card_states.h"
#include "ui/widgets/tweak_card.h"

#include <QLabel>
#include <QRegularExpression>
#include <QUuid>
#include <QtTest>

using platform::sim::SimulatedMachine;
using platform::sim::SimulatedServices;
using platform::sim::SimulatedSystem;

namespace {

const QString HighPerformance = QStringLiteral("8c5e7fda-e8bf-4a96-9a85-a6e23a8c635c");
const QString Balanced = QStringLiteral("381b4222-f694-41f0-9685-ff5bb260df2e");

const RegistryTweak *as_registry(const TweakPtr &tweak) { return dynamic_cast<const RegistryTweak *>(tweak.get()); }

QString where(const TweakPtr &tweak, const RegistryValue &value)
{
    return tweak->meta.id + ": " + value.key_text();
}

// Values Windows keeps as text although they hold numbers.
bool windows_keeps_as_text(const RegistryValue &v)
{
    static const QStringList text_values = {
        "Control Panel\\Desktop|CursorBlinkRate",      "Control Panel\\Desktop|MenuShowDelay",
        "Control Panel\\Desktop|WaitToKillAppTimeout", "Control Panel\\Desktop|HungAppTimeout",
        "Control Panel\\Desktop|AutoEndTasks",         "Control Panel\\Desktop\\WindowMetrics|MinAnimate",
        "Control Panel\\Mouse|MouseSpeed",             "Control Panel\\Mouse|MouseThreshold1",
        "Control Panel\\Mouse|MouseThreshold2",        "Control Panel\\Mouse|MouseHoverTime",
        "Control Panel\\Keyboard|KeyboardDelay",       "Control Panel\\Keyboard|KeyboardSpeed",
        "Control Panel\\Accessibility\\StickyKeys|Flags", "Control Panel\\Accessibility\\ToggleKeys|Flags",
        "Control Panel\\Accessibility\\Keyboard Response|Flags",
        "SYSTEM\\CurrentControlSet\\Control|WaitToKillServiceTimeout",
    };
    return text_values.contains(v.path + u'|' + v.name, Qt::CaseInsensitive);
}

} // namespace

class TestCatalogRows final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        SimulatedMachine::set_setting("elevated", "1");
        m_all = get_all_tweaks();
    }
    void cleanup()
    {
        m_all.clear();
        m_root.reset();
    }

    void textValuesAreWrittenAsText();
    void caretBlinkRateIsCheckedAsText();
    void everyClsidParses();
    void servicesRestoreToWindowsDefaults();
    void namesakesAreToldApart();
    void noDescriptionIsABareAssignment();
    void markerTweaksAreLabelledAndLeftOutOfQuickOptimize();
    void tweaksSharingAValueAcrossCatalogs_data();
    void tweaksSharingAValueAcrossCatalogs();
    void quickOptimizeCountsTheTweaksItApplied();
    void highPerformancePlan_data();
    void highPerformancePlan();
    void earlierPlanFallbackIsCaught();

private:
    std::unique_ptr<TestRoot> m_root;
    TweakList m_all;
};

void TestCatalogRows::textValuesAreWrittenAsText()
{
    // The type each value has on a fresh Windows machine, or by Windows' rule, is the type written.
    QStringList faults;
    int compared = 0;
    for (const TweakPtr &tweak : m_all) {
        const auto *reg = as_registry(tweak);
        if (!reg)
            continue;
        for (const RegistryValue &v : reg->values_to_set + reg->default_values) {
            const auto fresh = platform::registry().read(v.hive, v.path, v.name);
            if (!fresh && !windows_keeps_as_text(v))
                continue; // nothing to compare with
            const bool text = fresh ? fresh->type == platform::RegSz : true;
            ++compared;
            if (text != (v.type == platform::RegSz) || (text && v.value.typeId() != QMetaType::QString))
                faults << where(tweak, v);
        }
    }
    QCOMPARE(faults, QStringList());
    QVERIFY(compared > 50);
}

void TestCatalogRows::caretBlinkRateIsCheckedAsText()
{
    TweakEngine engine;
    engine.register_many(m_all);
    const TweakPtr caret = engine.get("inp_caret_timeout");
    QCOMPARE(caret->get_current_state(), TweakStatus::DEFAULT); // "530" on the fresh machine
    QVERIFY(engine.apply_tweaks({"inp_caret_timeout"}, false, true).front().success);
    const auto written = platform::registry().read("HKCU", "Control Panel\\Desktop", "CursorBlinkRate");
    QCOMPARE(written->type, quint32(platform::RegSz));
    QCOMPARE(written->data, QVariant(QStringLiteral("500")));
    QCOMPARE(caret->get_current_state(), TweakStatus::APPLIED);
    // A number would not be read by Windows, and does not count as applied.
    QVERIFY(platform::registry().write("HKCU", "Control Panel\\Desktop", "CursorBlinkRate", {platform::RegDword, qulonglong(500)}));
    QCOMPARE(caret->get_current_state(), TweakStatus::DEFAULT);
    QVERIFY(engine.restore_tweak("inp_caret_timeout").success);
    QCOMPARE(platform::registry().read("HKCU", "Control Panel\\Desktop", "CursorBlinkRate")->data, QVariant(QStringLiteral("530")));
}

void TestCatalogRows::everyClsidParses()
{
    static const QRegularExpression braced(QStringLiteral(R"(\{[^{}]*\})"));
    QStringList faults;
    int found = 0;
    for (const TweakPtr &tweak : m_all) {
        const TweakMeta &m = tweak->meta;
        QStringList texts = {m.name, m.description, m.what_it_changes, m.why_it_exists, m.distinction};
        if (const auto *reg = as_registry(tweak))
            for (const RegistryValue &v : reg->values_to_set + reg->default_values)
                texts << v.path << v.name;
        for (const QString &text : std::as_const(texts)) {
            for (auto it = braced.globalMatch(text); it.hasNext();) {
                const QString clsid = it.next().captured(0);
                ++found;
                const QUuid id = QUuid::fromString(clsid);
                if (id.isNull() || id.toString() != clsid.toLower())
                    faults << m.id + ": " + clsid;
            }
        }
    }
    QCOMPARE(faults, QStringList());
    QCOMPARE(found, 3); // both classic-menu keys and the text naming one
}

void TestCatalogRows::servicesRestoreToWindowsDefaults()
{
    static const QRegularExpression service_start(QStringLiteral(R"(^SYSTEM\\CurrentControlSet\\Services\\([^\\]+)$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    QStringList faults;
    int services = 0;
    for (const TweakPtr &tweak : m_all) {
        const auto *reg = as_registry(tweak);
        if (!reg)
            continue;
        for (const RegistryValue &v : reg->default_values) {
            const auto m = service_start.match(v.path);
            if (!m.hasMatch() || v.name.compare("Start", Qt::CaseInsensitive) != 0)
                continue;
            ++services;
            const QString name = m.captured(1);
            const auto windows = ServiceStart::windows_default(name);
            if (!windows || v.value != QVariant(qulonglong(windows->start)))
                faults << tweak->meta.id + " restores " + v.value.toString();
            // The defaults agree with the machine the simulation starts as.
            const auto seeded = SimulatedServices::find(name);
            if (!seeded || !windows || seeded->start_type != windows->start || seeded->delayed_auto != windows->delayed)
                faults << name + " differs from the fresh machine's service";
            const auto value = platform::registry().read(v.hive, v.path, v.name);
            if (!value || !windows || value->data.toInt() != windows->start)
                faults << name + " differs from the fresh machine's registry";
        }
    }
    QCOMPARE(faults, QStringList());
    QCOMPARE(services, 11); // ten in the debloat loop, SysMain in the performance catalog
}

void TestCatalogRows::namesakesAreToldApart()
{
    // One category, one title (letter case and spacing aside): every card but
    // the first carries a line of its own, and no two read the same.
    QHash<QString, QList<TweakPtr>> by_title;
    for (const TweakPtr &tweak : m_all)
        by_title[tweak->meta.category + u'|' + tweak->meta.name.simplified().toLower()].append(tweak);
    QStringList faults;
    int namesakes = 0;
    for (const QList<TweakPtr> &same : std::as_const(by_title)) {
        if (same.size() < 2)
            continue;
        QSet<QString> lines;
        for (int i = 0; i < same.size(); ++i) {
            const QString line = same.at(i)->meta.distinction;
            if ((i > 0 && line.isEmpty()) || lines.contains(line))
                faults << same.at(i)->meta.id;
            lines.insert(line);
        }
        namesakes += int(same.size()) - 1;
    }
    QCOMPARE(faults, QStringList());
    QCOMPARE(namesakes, 8);
}

void TestCatalogRows::noDescriptionIsABareAssignment()
{
    static const QRegularExpression assignment(QStringLiteral(R"(\S\s*=\s*\S)"));
    QStringList faults;
    for (const TweakPtr &tweak : m_all)
        if (assignment.match(tweak->meta.description).hasMatch())
            faults << tweak->meta.id + ": " + tweak->meta.description;
    QCOMPARE(faults, QStringList());

    // The rows that were assignments keep the assignment in the details.
    for (const char *id : {"stor_ntfs_memory", "gpu_nv_hags", "gpu_nv_gpu_prio", "gpu_nv_priority_6", "ui_show_ext",
                           "ui_show_system", "ui_no_transparency", "ui_end_task", "ui_snap_assist_off", "ui_suggest_off",
                           "ui_people_off", "ui_task_view_off", "ui_widgets_off", "ui_search_icon", "ui_verbose_status",
                           "ui_explorer_this_pc", "ui_compact_view", "ui_no_recent", "ui_no_frequent", "x_auto_end_tasks",
                           "x_power_away_mode", "x_show_bsod_details"}) {
        const auto found = std::find_if(m_all.cbegin(), m_all.cend(), [id](const TweakPtr &t) { return t->meta.id == id; });
        QVERIFY2(found != m_all.cend() && (*found)->meta.what_it_changes.contains(" = "), id);
    }
}

void TestCatalogRows::markerTweaksAreLabelledAndLeftOutOfQuickOptimize()
{
    QStringList markers;
    for (const TweakPtr &tweak : m_all) {
        if (!is_preference_only(*tweak))
            continue;
        markers << tweak->meta.id;
        TweakCard card(tweak);
        QVERIFY2(card.preference_label() && card.preference_label()->text() == "Preference only", qPrintable(tweak->meta.id));
    }
    QCOMPARE(markers.size(), 36);

    const QStringList quick = quick_optimize_ids(m_all, QuickOptimizeCount);
    QCOMPARE(quick.size(), 12); // the curated Recommended set
    for (const QString &id : quick)
        QVERIFY2(!markers.contains(id), qPrintable(id));
}

void TestCatalogRows::tweaksSharingAValueAcrossCatalogs_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("sharing");
    QTest::newRow("gpu scheduling") << "game_hags" << QStringList{"gpu_nv_hags", "gpu_amd_hags", "hw_gpu_scheduling"};
    QTest::newRow("file extensions") << "ui_show_ext" << QStringList{"ui_show_extensions"};
    QTest::newRow("telemetry policy, two names") << "priv_telemetry_basic" << QStringList{"debloat_telemetry"};
    QTest::newRow("both classic-menu keys") << "ui_classic_context_menu" << QStringList{"ui_classic_menu"};
    QTest::newRow("power plan scripts") << "cpu_high_perf_plan" << QStringList{"power_high_performance"};
    QTest::newRow("memory compression scripts") << "perf_disable_mem_compression" << QStringList{"perf_mem_compress_off"};
    QTest::newRow("hibernation scripts") << "power_disable_hibernate" << QStringList{"hw_disable_hibernate"};
    QTest::newRow("a marker of its own") << "net_auto_tuning_level" << QStringList();
}

void TestCatalogRows::tweaksSharingAValueAcrossCatalogs()
{
    QFETCH(QString, id);
    QFETCH(QStringList, sharing);
    const SharedValues shared(m_all);
    QCOMPARE(shared.sharing_with(id), sharing);
}

void TestCatalogRows::quickOptimizeCountsTheTweaksItApplied()
{
    // The tweaks page counts a tweak as on when it reads applied and is not
    // merely reading another applied tweak's shared value.
    TweakEngine engine;
    engine.register_many(m_all);
    const SharedValues shared(m_all);
    const auto counted_on = [&] {
        QStringList on;
        for (const TweakPtr &tweak : std::as_const(m_all))
            if (tweak->get_current_state() == TweakStatus::APPLIED && !held_by_another(&engine, shared, tweak->meta.id))
                on << tweak->meta.id;
        return on;
    };
    const QStringList before = counted_on();
    const QStringList quick = quick_optimize_ids(m_all, QuickOptimizeCount);
    int applied = 0;
    for (const TweakResult &result : engine.apply_tweaks(quick, false, true))
        applied += result.success ? 1 : 0;
    QCOMPARE(applied, quick.size());
    QStringList newly;
    for (const QString &id : counted_on())
        if (!before.contains(id))
            newly << id;
    QStringList expected;
    for (const QString &id : quick)
        if (!before.contains(id))
            expected << id;
    newly.sort();
    expected.sort();
    QCOMPARE(newly, expected);
}

void TestCatalogRows::highPerformancePlan_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("plan_listed");
    QTest::addColumn<bool>("templates");
    QTest::addColumn<bool>("applies");
    for (const char *id : {"power_high_performance", "cpu_high_perf_plan"}) {
        QTest::addRow("%s, plan present", id) << id << true << true << true;
        QTest::addRow("%s, plan missing", id) << id << false << true << true;
        QTest::addRow("%s, plan missing and no template to copy", id) << id << false << false << false;
    }
}

void TestCatalogRows::highPerformancePlan()
{
    QFETCH(QString, id);
    QFETCH(bool, plan_listed);
    QFETCH(bool, templates);
    QFETCH(bool, applies);
    if (!plan_listed)
        QVERIFY(SimulatedSystem::remove_power_scheme(HighPerformance));
    if (!templates)
        SimulatedMachine::set_setting("power_templates", "0");
    const auto found = std::find_if(m_all.cbegin(), m_all.cend(), [&id](const TweakPtr &t) { return t->meta.id == id; });
    const auto *plan = dynamic_cast<const PowerShellTweak *>(found->get());
    QVERIFY(plan);
    const int schemes = int(SimulatedSystem::power_schemes().size());

    for (int round = 0; round < 2; ++round) { // a second apply adds no copy
        const TweakResult result = plan->apply();
        QCOMPARE(result.success, applies);
        QCOMPARE(plan->get_current_state(), applies ? TweakStatus::APPLIED : TweakStatus::DEFAULT);
        QCOMPARE(SimulatedSystem::active_power_scheme(), applies ? HighPerformance : Balanced);
        QCOMPARE(SimulatedSystem::power_schemes().size(), schemes + (applies && !plan_listed ? 1 : 0));
        if (!applies)
            QVERIFY2(result.message.startsWith("Apply failed: "), qPrintable(result.message));
    }
    QVERIFY(plan->restore(std::nullopt).success);
    QCOMPARE(SimulatedSystem::active_power_scheme(), Balanced);
    QCOMPARE(plan->get_current_state(), TweakStatus::DEFAULT);
}

void TestCatalogRows::earlierPlanFallbackIsCaught()
{
    // The fallback as it was: a copy under a new identifier, then activating
    // the missing one, and "APPLIED" whatever happened.
    const QString earlier = "powercfg /setactive " + HighPerformance + "; if($LASTEXITCODE -ne 0){powercfg -duplicatescheme "
                            + HighPerformance + "|Out-Null; powercfg /setactive " + HighPerformance + "}; \"APPLIED\"";
    const QString check = "$a=powercfg /getactivescheme; if($a -match \"8c5e7fda\"){\"APPLIED\"}else{\"DEFAULT\"}";
    QVERIFY(SimulatedSystem::remove_power_scheme(HighPerformance));
    const PowerShellTweak tweak(m_all.front()->meta, earlier, QString(), check);
    // The script says "APPLIED"; the check afterwards does not, so the tweak fails.
    const TweakResult result = tweak.apply();
    QVERIFY2(!result.success, qPrintable(result.message));
    QCOMPARE(tweak.get_current_state(), TweakStatus::DEFAULT);
    QCOMPARE(SimulatedSystem::power_schemes().size(), 3); // a "High performance" copy under a new identifier
    QVERIFY(!SimulatedSystem::has_power_scheme(HighPerformance));
}

QTEST_MAIN(TestCatalogRows)
#include "tst_catalog_rows.moc"
