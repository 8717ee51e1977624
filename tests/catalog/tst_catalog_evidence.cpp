/*
 * Checks the tweak catalog against the evidence each tweak carries, as a data-driven Qt Test case.
 * One test walks the whole catalog and holds every tweak to the rules of its grade, while a table
 * pins the exact key, data, default, rights and grade of chosen tweaks. The remaining tests follow
 * real tweaks onward: through Quick Optimize and the presets, through apply and restore on a
 * simulated machine, and into the card, the details, the preview and the exports. The helpers at
 * the top find tweaks by id, gather the picked ids and decode export bytes for these tests.
 */
#include "catalog/tweak_catalog.h"
#include "core/engine/evidence.h"
#include "core/engine/quick_optimize.h"
#include "core/engine/tweak_engine.h"
#include "core/export/ansible_exporter.h"
#include "core/export/powershell_exporter.h"
#include "core/export/reg_exporter.h"
#include "core/export/undo_reg_exporter.h"
#include "core/plan/change_planner.h"
#include "core/presets/preset_store.h"
#include "core/tweaks/preference_only.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/registry_backend.h"
#include "platform/registry_names.h"
#include "platform/simulated/simulated_machine.h"
#include "support/test_root.h"
#include "ui/pages/tweak_info_text.h"
#include "ui/widgets/preview_dialog.h"
#include "ui/widgets/tweak_card.h"

#include <QLabel>
#include <QRegularExpression>

#include <QSet>
#include <QtTest>

namespace {

// Gives null for a tweak of another kind, so callers test the result before using it. The pointer
// owns nothing: keep the TweakPtr alive as long as it is in use.
const RegistryTweak *as_registry(const TweakPtr &tweak) { return dynamic_cast<const RegistryTweak *>(tweak.get()); }

// Linear search where the first match wins. An unknown id gives a null pointer, which the tests
// can check with QVERIFY.
TweakPtr find(const TweakList &all, const QString &id)
{
    for (const TweakPtr &tweak : all)
        if (tweak->meta.id == id)
            return tweak;
    return nullptr;
}

// Every id a built-in preset or Quick Optimize picks.
QSet<QString> picked_ids(const TweakList &all)
{
    // A set, because Quick Optimize and the presets may pick the same id; the caller only asks
    // whether an id is in it.
    QSet<QString> ids;
    for (const QString &id : quick_optimize_ids(all, QuickOptimizeCount))
        ids.insert(id);
    // The callback answers yes to whatever string it gets, so the test adds no condition of its
    // own to what the store offers.
    PresetStore store([](const QString &) { return true; });
    for (const Preset &preset : store.built_in())
        for (const QString &id : preset.tweaks)
            ids.insert(id);
    return ids;
}

// An export's text: .reg files are UTF-16 with a byte order mark, the others UTF-8.
QString text_of(const QByteArray &bytes)
{
    // The two mark bytes are skipped and the rest is counted in 16-bit units: a 4-byte array
    // holding the mark and one letter gives (4 - 2) / 2 = 1 unit. Without the skip, the length
    // would be one unit too long.
    if (bytes.startsWith("\xff\xfe"))
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return QString::fromUtf8(bytes);
}

} // namespace

/// The catalog's evidence, tweak by tweak: each one says how we know Windows
/// reads what it writes, and only tweaks Windows acts on are picked for the user.
class TestCatalogEvidence final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data: the _data slot runs first to
    // fill the table, then the test slot runs once for each row. Renaming one without the other
    // breaks the pair.
    void everyTweak_data();
    void everyTweak();
    void quickOptimizeIsLowRisk();
    void mendedRows_data();
    void mendedRows();
    void absentDefaultIsDeletedOnRestore();
    void shownWhereUsersDecide();
};

void TestCatalogEvidence::everyTweak_data()
{
    QTest::addColumn<QString>("id");
    // The id serves as the row name too, so a failure names the tweak at once and a single tweak
    // can be run from the command line.
    for (const TweakPtr &tweak : get_all_tweaks())
        QTest::newRow(qPrintable(tweak->meta.id)) << tweak->meta.id;
}

void TestCatalogEvidence::everyTweak()
{
    QFETCH(QString, id);
    // Static because this function runs again for each tweak: the catalog and the set of picks are
    // built on the first row and reused by the rest.
    static const TweakList all = get_all_tweaks();
    static const QSet<QString> picked = picked_ids(all);
    const TweakPtr tweak = find(all, id);
    QVERIFY(tweak);
    const TweakMeta &meta = tweak->meta;

    QVERIFY2(evidence::is_grade(meta.evidence_grade), qPrintable(meta.evidence_grade));
    QVERIFY(!evidence::label(meta.evidence_grade).isEmpty());
    // Checked both ways: a tweak that is_preference_only recognises must carry that grade, and a
    // tweak with that grade must be recognised by it.
    QCOMPARE(meta.evidence_grade == evidence::PreferenceOnly, is_preference_only(*tweak));
    if (meta.evidence_grade == evidence::Documented)
        QVERIFY2(evidence::is_microsoft_source(meta.evidence_source), qPrintable(meta.evidence_source));
    if (meta.evidence_grade == evidence::NoEffect) {
        QVERIFY(!meta.evidence_note.isEmpty()); // the reason is shown to the user
        // Either a source or the builds it concerns will do, but a claim of no effect with neither
        // fails.
        QVERIFY(!meta.evidence_source.isEmpty() || !meta.evidence_builds.isEmpty());
    }
    if (meta.evidence_grade == evidence::Community)
        QVERIFY(!meta.evidence_note.isEmpty()); // what a user sees
    // Ties the grade to the picks: regrading a tweak to one that takes_effect rejects fails here
    // until it is also out of Quick Optimize and the built-in presets.
    if (!evidence::takes_effect(meta))
        QVERIFY2(!picked.contains(id), "picked by Quick Optimize or a built-in preset");

    // Tweaks that are not registry tweaks give null and skip the check. For the others, one HKLM
    // value among those set is enough to demand requires_admin. The hive goes through
    // canonical_hive first, so the comparison works on one spelling.
    if (const RegistryTweak *reg = as_registry(tweak))
        for (const RegistryValue &v : reg->values_to_set)
            if (platform::canonical_hive(v.hive) == QLatin1String("HKLM"))
                QVERIFY2(meta.requires_admin, qPrintable(v.key_text()));
}

void TestCatalogEvidence::quickOptimizeIsLowRisk()
{
    const TweakList all = get_all_tweaks();
    const QStringList quick = quick_optimize_ids(all, QuickOptimizeCount);
    // An empty list would let the loop below pass without checking anything.
    QVERIFY(!quick.isEmpty());
    for (const QString &id : quick) {
        const TweakMeta &meta = find(all, id)->meta;
        // The card's badge reads SAFE: no rights, no restart.
        QVERIFY2(!meta.requires_admin && !meta.restart_required, qPrintable(id));
        QVERIFY2(evidence::takes_effect(meta), qPrintable(id));
    }
    PresetStore store([](const QString &) { return true; });
    // List equality covers order as well as content, so the first built-in preset must stay first
    // and hold the same ids in the same sequence as Quick Optimize.
    QCOMPARE(store.built_in().front().tweaks, quick);
}

// Each row streams its cells in the order the columns are added here, and mendedRows fetches them
// by these names and types. A new column needs a cell in every row.
void TestCatalogEvidence::mendedRows_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("first_value"); // hive\path\name of the first value set
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<QString>("default_of_first"); // "absent", a number, or "" when the row has none
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("grade");

    // Ends in a backslash because the name part is empty: the registry value meant is the key's
    // unnamed default one. Two tweaks share this target.
    const QString menu = QStringLiteral("HKCU\\Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c905bae2a2}\\InprocServer32\\");
    QTest::newRow("classic menu") << "ui_classic_context_menu" << menu << QVariant(QString()) << "" << false << "community";
    QTest::newRow("classic menu, bulk") << "ui_classic_menu" << menu << QVariant(QString()) << "" << false << "community";
    QTest::newRow("telemetry restores absent")
        << "priv_telemetry_basic" << "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection\\AllowTelemetry"
        << QVariant(0) << "absent" << true << "documented";
    QTest::newRow("activity history restores absent, needs rights")
        << "priv_activity_history" << "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\System\\PublishUserActivities"
        << QVariant(0) << "absent" << true << "documented";
    QTest::newRow("thumbs.db policy key")
        << "x_disable_thumbs_network" << "HKCU\\Software\\Policies\\Microsoft\\Windows\\Explorer\\DisableThumbsDBOnNetworkFolders"
        << QVariant(1) << "" << false << "documented";
    QTest::newRow("aero peek under DWM") << "x_disable_aero_peek" << "HKCU\\Software\\Microsoft\\Windows\\DWM\\EnableAeroPeek"
                                         << QVariant(0) << "" << false << "community";
    QTest::newRow("thumbnail cache policy")
        << "x_disable_thumbnail_cache" << "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\NoThumbnailCache"
        << QVariant(1) << "" << false << "community";
    QTest::newRow("widgets by policy") << "ui_widgets_off" << "HKLM\\SOFTWARE\\Policies\\Microsoft\\Dsh\\AllowNewsAndInterests"
                                       << QVariant(0) << "absent" << true << "documented";
    // The default differs from the data here: applying sets 1, while the default listed for the
    // same value is 2.
    QTest::newRow("8.3 names restore per volume")
        << "sys_disable_8dot3" << "HKLM\\SYSTEM\\CurrentControlSet\\Control\\FileSystem\\NtfsDisable8dot3NameCreation"
        << QVariant(1) << "2" << true << "documented";
    QTest::newRow("nagle is Message Queuing only")
        << "net_disable_nagle" << "HKLM\\SOFTWARE\\Microsoft\\MSMQ\\Parameters\\TCPNoDelay" << QVariant(1) << "absent"
        << true << "community";
    // Shared by the three rows that follow, each adding its own value name.
    const QString games = QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Multimedia\\SystemProfile\\Tasks\\Games\\");
    QTest::newRow("gpu priority unused") << "game_gpu_priority" << games + "GPU Priority" << QVariant(8) << "2" << true << "no_effect";
    QTest::newRow("sfio priority unused") << "x_gaming_sfio" << games + "SFIO Priority" << QVariant(QStringLiteral("High"))
                                          << "" << true << "no_effect";
    QTest::newRow("priority ignored when High") << "x_gaming_priority" << games + "Priority" << QVariant(6) << "" << true
                                                << "no_effect";
    QTest::newRow("timeline needs rights") << "x_disable_timeline"
                                           << "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\System\\PublishUserActivities"
                                           << QVariant(0) << "" << true << "documented";
    QTest::newRow("cloud clipboard needs rights")
        << "x_disable_cloud_clipboard" << "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\System\\AllowCrossDeviceClipboard"
        << QVariant(0) << "" << true << "documented";
    QTest::newRow("lock screen blur needs rights")
        << "x_disable_lock_screen_blur" << "HKLM\\SOFTWARE\\Policies\\Microsoft\\Windows\\System\\DisableAcrylicBackgroundOnLogon"
        << QVariant(1) << "" << true << "documented";
    QTest::newRow("MaxUserPort is legacy") << "net_max_conns"
                                           << "HKLM\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\MaxUserPort"
                                           << QVariant(65534) << "" << true << "no_effect";
    // Graded as a preference because the value lies under the program's own Markers key. It still
    // needs rights, as that key is in HKLM.
    QTest::newRow("auto-tuning is a marker") << "net_auto_tuning_level"
                                             << "HKLM\\SOFTWARE\\ZedodiVodorurov\\Markers\\TcpAutoTuningDisabled" << QVariant(1)
                                             << "0" << true << "preference_only";
}

void TestCatalogEvidence::mendedRows()
{
    QFETCH(QString, id);
    QFETCH(QString, first_value);
    QFETCH(QVariant, data);
    QFETCH(QString, default_of_first);
    QFETCH(bool, admin);
    QFETCH(QString, grade);

    const TweakPtr tweak = find(get_all_tweaks(), id);
    const RegistryTweak *reg = as_registry(tweak);
    QVERIFY(reg);
    // Only the first value set is compared, so the order of values_to_set matters to this table.
    // Putting another value in front fails the row.
    const RegistryValue &first = reg->values_to_set.front();
    QCOMPARE(first.key_text(), first_value);
    // Compared as text, so the integer type inside the variant does not matter: 1 matches whether
    // stored signed or unsigned.
    QCOMPARE(first.value.toString(), data.toString());
    QCOMPARE(tweak->meta.requires_admin, admin);
    QCOMPARE(tweak->meta.evidence_grade, grade);

    // Stays empty when no default names the same value, which matches "" in the table. A default
    // with an invalid variant means the value should not exist and reads as "absent"; a valid one
    // gives its text, such as "2" for sys_disable_8dot3.
    QString shown;
    for (const RegistryValue &v : reg->default_values)
        if (v.key_text() == first_value)
            shown = v.value.isValid() ? v.value.toString() : QStringLiteral("absent");
    QCOMPARE(shown, default_of_first);
}

void TestCatalogEvidence::absentDefaultIsDeletedOnRestore()
{
    // Without a backup, a policy goes back to "not configured": the value is deleted,
    // not written with some level Windows would then enforce.
    TestRoot root;
    // The tweak applied below writes to HKLM and requires admin rights, so the simulated machine
    // is set as elevated before anything is applied.
    platform::sim::SimulatedMachine::set_setting(QStringLiteral("elevated"), QStringLiteral("1"));
    TweakEngine engine;
    engine.register_many(get_all_tweaks());
    const TweakPtr tweak = engine.get(QStringLiteral("priv_telemetry_basic"));
    // Applied on the tweak itself, not through the engine, which is then asked only to restore.
    QVERIFY(tweak->apply().success);
    const QString path = QStringLiteral("SOFTWARE\\Policies\\Microsoft\\Windows\\DataCollection");
    // Proves the value was really written. Otherwise the check for its absence after the restore
    // could pass with nothing having happened.
    QVERIFY(platform::registry().read(QStringLiteral("HKLM"), path, QStringLiteral("AllowTelemetry")).has_value());

    const TweakResult restored = engine.restore_tweak(tweak->meta.id);
    QVERIFY2(restored.success, qPrintable(restored.message));
    QVERIFY(!platform::registry().read(QStringLiteral("HKLM"), path, QStringLiteral("AllowTelemetry")).has_value());
    // The tweak's own reading must agree with the registry: with the value gone, it reports the
    // default state.
    QCOMPARE(tweak->get_current_state(), TweakStatus::DEFAULT);
}

void TestCatalogEvidence::shownWhereUsersDecide()
{
    TestRoot root;
    TweakEngine engine;
    engine.register_many(get_all_tweaks());
    const TweakPtr telemetry = engine.get(QStringLiteral("priv_telemetry_basic"));
    const TweakPtr gpu = engine.get(QStringLiteral("game_gpu_priority"));
    const QString source = telemetry->meta.evidence_source;

    // The card: a badge beside the risk, named for screen readers; its tooltip holds the source.
    TweakCard documented(telemetry, nullptr, false);
    // Checked before the lines below dereference it, since a card can lack this label, as the
    // marker card further down does.
    QVERIFY(documented.evidence_label());
    QCOMPARE(documented.evidence_label()->text(), QStringLiteral("Documented"));
    QCOMPARE(documented.evidence_label()->accessibleName(), QStringLiteral("Evidence: Documented"));
    QVERIFY(documented.evidence_label()->toolTip().contains(source));
    TweakCard ignored(gpu, nullptr, false);
    QCOMPARE(ignored.evidence_text(), QStringLiteral("No effect here"));
    QVERIFY(ignored.evidence_detail().contains("not yet used"));
    TweakCard marker(engine.get(QStringLiteral("gpu_amd_boost_marker")), nullptr, false);
    QVERIFY(!marker.evidence_label() && marker.preference_label()); // its own badge says it

    // The details link the source; the preview names the grade.
    QVERIFY(TweakInfoText::evidence_html(telemetry->meta).contains(QStringLiteral("<a href=\"%1\">").arg(source)));
    QVERIFY(TweakInfoText::evidence_html(gpu->meta).contains("No effect here"));
    // The headings below are read by position, so the plan has to keep the order of the ids given:
    // telemetry at 0, the GPU tweak at 1.
    const ChangePlan plan = ChangePlanner(engine).plan({telemetry->meta.id, gpu->meta.id});
    QVERIFY(PreviewDialog::heading_text(plan.tweaks.at(0)).endsWith("Documented"));
    QVERIFY(PreviewDialog::heading_text(plan.tweaks.at(1)).endsWith("No effect here"));

    // Every export form says it in its comments.
    const QString line = QStringLiteral("priv_telemetry_basic (%1): Documented, %2").arg(telemetry->meta.name, source);
    // Each text is paired with its form's name, which becomes the failure message and tells which
    // exporter lacks a line.
    const QList<QPair<QString, QString>> exports{
        {"reg", text_of(RegExporter(plan).run().bytes)},
        {"undo reg", text_of(UndoRegExporter(plan).run().bytes)},
        {"powershell", text_of(PowerShellExporter(plan).run().bytes)},
        {"ansible", text_of(AnsibleExporter(plan).run().bytes)},
    };
    // Taken by value, so the unwrapping below changes a copy and leaves the const list alone.
    for (auto [form, text] : exports) {
        // Joins a wrapped comment into one line by replacing the break, the comment sign and the
        // blanks around them with a space. "Documented,", a line break and "; source" become
        // "Documented, source", so the searches below do not depend on where a line was wrapped.
        // Both signs are covered: ; and #.
        text.replace(QRegularExpression(QStringLiteral("\\s*\\n[#;]\\s*")), QStringLiteral(" ")); // comments wrapped at a width

        QVERIFY2(text.contains("Evidence that Windows reads each tweak:"), qPrintable(form));
        QVERIFY2(text.contains(line), qPrintable(form));
        QVERIFY2(text.contains("game_gpu_priority (High GPU Priority for Games): No effect here"), qPrintable(form));
    }
}

// The cards are widgets and need a QApplication, which this macro creates when Qt Widgets is in
// use. The moc include after it is required because the Q_OBJECT class is defined in a .cpp and
// not in a header.
QTEST_MAIN(TestCatalogEvidence)
#include "tst_catalog_evidence.moc"
