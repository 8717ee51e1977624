#include "core/logger.h"
#include "core/tweaks/registry_access.h"
#include "core/tweaks/registry_tweak.h"
#include "platform/registry_backend.h"
#include "platform/simulated/simulated_machine.h"
#include "support/test_root.h"

#include <QFile>
#include <QtTest>

using platform::RegDword;
using platform::RegSz;
using platform::sim::SimulatedMachine;

namespace {

TweakMeta meta(const QString &id, const QString &name)
{
    return TweakMeta{id, name, "desc", "Test", "", "", "", "", false, true, true, true};
}

const QString GameBar = "Software\\Microsoft\\GameBar";

QString logText()
{
    QFile f(get_log_path());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QVariant stored(const QString &hive, const QString &path, const QString &name)
{
    const auto v = platform::registry().read(hive, path, name);
    return v ? v->data : QVariant();
}

} // namespace

class TestRegistryTweak final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(); }
    void cleanup() { m_root.reset(); }

    void stateFromFirstValue_data();
    void stateFromFirstValue();
    void stateIgnoresLaterValues();
    void applyCreatesPathAndBackupRestoreDeletesIt();
    void defaultValueOfKey();
    void applyReportsEveryRefusedWrite();
    void restoreFromBackupWritesByDataKind();
    void restoreFromBackupCollectsFailures();
    void restoreSkipsKeysOfOtherTweaks();
    void restoreKeepsABackupKeyInTheRegistry();
    void restoreFallsBack_data();
    void restoreFallsBack();
    void hiveTexts_data();
    void hiveTexts();
    void dataOfWrongFormIsLeftToTheCaller_data();
    void dataOfWrongFormIsLeftToTheCaller();

private:
    std::unique_ptr<TestRoot> m_root;
};

void TestRegistryTweak::stateFromFirstValue_data()
{
    QTest::addColumn<QVariant>("held"); // null: nothing written
    QTest::addColumn<quint32>("heldType");
    QTest::addColumn<QVariant>("wanted");
    QTest::addColumn<quint32>("wantedType");
    QTest::addColumn<TweakStatus>("status");
    QTest::newRow("missing value") << QVariant() << quint32(RegDword) << QVariant(1) << quint32(RegDword)
                                   << TweakStatus::DEFAULT;
    QTest::newRow("same integer") << QVariant(1) << quint32(RegDword) << QVariant(1) << quint32(RegDword)
                                  << TweakStatus::APPLIED;
    QTest::newRow("other integer") << QVariant(0) << quint32(RegDword) << QVariant(1) << quint32(RegDword)
                                   << TweakStatus::DEFAULT;
    QTest::newRow("largest DWORD") << QVariant::fromValue<qulonglong>(4294967295ull) << quint32(RegDword)
                                   << QVariant::fromValue<qlonglong>(4294967295ll) << quint32(RegDword)
                                   << TweakStatus::APPLIED;
    QTest::newRow("same text") << QVariant("20") << quint32(RegSz) << QVariant("20") << quint32(RegSz)
                               << TweakStatus::APPLIED;
    QTest::newRow("integer is not text") << QVariant(20) << quint32(RegDword) << QVariant("20") << quint32(RegSz)
                                         << TweakStatus::DEFAULT;
    QTest::newRow("text is not integer") << QVariant("0") << quint32(RegSz) << QVariant(0) << quint32(RegDword)
                                         << TweakStatus::DEFAULT;
    QTest::newRow("text case counts") << QVariant("high") << quint32(RegSz) << QVariant("High") << quint32(RegSz)
                                      << TweakStatus::DEFAULT;
}

void TestRegistryTweak::stateFromFirstValue()
{
    QFETCH(QVariant, held);
    QFETCH(quint32, heldType);
    QFETCH(QVariant, wanted);
    QFETCH(quint32, wantedType);
    QFETCH(TweakStatus, status);
    if (held.isValid())
        QVERIFY(platform::registry().write("HKCU", "Software\\Tovik\\State", "V", {heldType, held}));
    const RegistryTweak tweak(meta("t", "T"), {{"HKCU", "Software\\Tovik\\State", "V", wanted, wantedType}});
    QCOMPARE(tweak.get_current_state(), status);
}

void TestRegistryTweak::stateIgnoresLaterValues()
{
    const RegistryTweak none(meta("none", "None"), {});
    QCOMPARE(none.get_current_state(), TweakStatus::UNKNOWN);

    QVERIFY(write_registry("HKCU", GameBar, "First", 1));
    const RegistryTweak three(meta("three", "Three"), {{"HKCU", GameBar, "First", 1, RegDword},
                                                       {"HKCU", GameBar, "Second", 1, RegDword},
                                                       {"HKCU", "Software\\Elsewhere", "Third", "x", RegSz}});
    QCOMPARE(three.get_current_state(), TweakStatus::APPLIED);
}

void TestRegistryTweak::applyCreatesPathAndBackupRestoreDeletesIt()
{
    const QString path = "Software\\Tovik\\Brand\\New";
    const RegistryTweak tweak(meta("brand_new", "Brand New"), {{"HKCU", path, "Enabled", 0, RegDword},
                                                              {"HKCU", "Control Panel\\Mouse", "MouseSpeed", "0", RegSz}});
    const RawValues before = tweak.get_current_values();
    QCOMPARE(before, RawValues({{"HKCU\\" + path + "\\Enabled", QVariant()},
                                {"HKCU\\Control Panel\\Mouse\\MouseSpeed", QVariant("1")}}));

    const TweakResult result = tweak.apply();
    QVERIFY(result.success);
    QCOMPARE(result.message, QString("'Brand New' applied successfully."));
    QVERIFY(result.requires_restart);
    QCOMPARE(result.original_values, before);
    QCOMPARE(tweak.get_current_state(), TweakStatus::APPLIED);
    QCOMPARE(stored("HKCU", "Control Panel\\Mouse", "MouseSpeed"), QVariant("0"));

    const TweakResult restored = tweak.restore(before);
    QVERIFY(restored.success);
    QCOMPARE(restored.message, QString("'Brand New' restored from backup."));
    QVERIFY(!restored.requires_restart);
    QVERIFY(restored.original_values.isEmpty());
    QVERIFY(!platform::registry().read("HKCU", path, "Enabled"));
    QVERIFY(platform::registry().key_exists("HKCU", path)); // created keys stay
    QCOMPARE(stored("HKCU", "Control Panel\\Mouse", "MouseSpeed"), QVariant("1"));
}

void TestRegistryTweak::defaultValueOfKey()
{
    const QString path = "Software\\Classes\\CLSID\\{86ca1aa0-34aa-4e8b-a509-50c741ddbca}\\InprocServer32";
    const RegistryTweak tweak(meta("ui_classic_context_menu", "Classic"), {{"HKCU", path, "", "", RegSz}});
    const RawValues before = tweak.get_current_values();
    QCOMPARE(before.size(), 1);
    QCOMPARE(before.first().first, "HKCU\\" + path + "\\");
    QCOMPARE(tweak.get_current_state(), TweakStatus::DEFAULT);

    QVERIFY(tweak.apply().success);
    QCOMPARE(tweak.get_current_state(), TweakStatus::APPLIED); // exists and is empty
    QVERIFY(tweak.restore(before).success);
    QVERIFY(!platform::registry().read("HKCU", path, ""));

    const TweakResult nothing = tweak.restore(std::nullopt);
    QVERIFY(!nothing.success);
    QCOMPARE(nothing.message, QString("No backup or default values available to restore."));
}

void TestRegistryTweak::applyReportsEveryRefusedWrite()
{
    // Without elevation the simulated machine refuses HKLM writes, as Windows does.
    const QString path = "SOFTWARE\\Policies\\Microsoft\\Windows\\System";
    const RegistryTweak tweak(meta("priv_activity_history", "Activity"),
                              {{"HKLM", path, "PublishUserActivities", 0, RegDword},
                               {"HKCU", GameBar, "Between", 1, RegDword},
                               {"HKLM", path, "UploadUserActivities", 0, RegDword}});
    const TweakResult result = tweak.apply();
    QVERIFY(!result.success);
    QCOMPARE(result.message, "Failed to write: HKLM\\" + path + "\\PublishUserActivities, HKLM\\" + path
                                 + "\\UploadUserActivities");
    QCOMPARE(result.original_values.size(), 3);
    QCOMPARE(stored("HKCU", GameBar, "Between"), QVariant::fromValue<qulonglong>(1)); // not undone
    QVERIFY(logText().contains("| ERROR    | Tweaks.Base | Registry write failed HKLM\\" + path
                               + "\\PublishUserActivities: "));
}

void TestRegistryTweak::restoreFromBackupWritesByDataKind()
{
    const RegistryTweak tweak(meta("game_mode_enable", "Game Mode"),
                              {{"HKCU", GameBar, "AutoGameModeEnabled", 1, RegDword},
                               {"HKCU", GameBar, "ModeText", "x", RegSz}});
    const TweakResult result = tweak.restore(RawValues{{"HKCU\\" + GameBar + "\\AutoGameModeEnabled", qlonglong(0)},
                                                       {"HKCU\\" + GameBar + "\\ModeText", "1"}});
    QVERIFY(result.success);
    const auto dword = platform::registry().read("HKCU", GameBar, "AutoGameModeEnabled");
    QCOMPARE(dword->type, quint32(RegDword));
    QCOMPARE(dword->data, QVariant::fromValue<qulonglong>(0));
    const auto text = platform::registry().read("HKCU", GameBar, "ModeText");
    QCOMPARE(text->type, quint32(RegSz));
    QCOMPARE(text->data, QVariant("1"));
}

void TestRegistryTweak::restoreFromBackupCollectsFailures()
{
    const QString path = "SYSTEM\\CurrentControlSet\\Control";
    const RegistryTweak tweak(meta("sys_faster_shutdown", "Shutdown"),
                              {{"HKLM", path, "WaitToKillServiceTimeout", "2000", RegSz},
                               {"HKCU", "Control Panel\\Desktop", "HungAppTimeout", "1000", RegSz},
                               {"HKLM", path, "Other", "1", RegSz}});
    const TweakResult result = tweak.restore(RawValues{{"HKLM\\" + path + "\\WaitToKillServiceTimeout", "5000"},
                                                       {"HKCU\\Control Panel\\Desktop\\HungAppTimeout", "5000"},
                                                       {"HKLM\\" + path + "\\Other", "2"},
                                                       {"NoBackslash", 1}});
    QVERIFY(!result.success);
    QCOMPARE(result.message, QString("Partial restore failure: ['HKLM\\\\SYSTEM\\\\CurrentControlSet\\\\Control\\\\"
                                     "WaitToKillServiceTimeout', 'HKLM\\\\SYSTEM\\\\CurrentControlSet\\\\Control\\\\"
                                     "Other']"));
    QCOMPARE(stored("HKCU", "Control Panel\\Desktop", "HungAppTimeout"), QVariant("5000"));
}

void TestRegistryTweak::restoreSkipsKeysOfOtherTweaks()
{
    const RegistryTweak tweak(meta("game_mode_enable", "Game Mode"),
                              {{"HKCU", GameBar, "AutoGameModeEnabled", 1, RegDword}});
    const QString run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const TweakResult result = tweak.restore(RawValues{
        {"hkcu\\SOFTWARE\\microsoft\\gamebar\\autogamemodeenabled", 0}, // same value, other spelling
        {"HKCU\\" + run + "\\Evil", "C:\\evil.exe"},
        {"HKCU\\" + GameBar + "\\AutoGameModeEnabledX", 5},
        {"HKCU\\Control Panel\\Mouse\\MouseSpeed", QVariant()},
    });
    QVERIFY(result.success);
    QCOMPARE(stored("HKCU", GameBar, "AutoGameModeEnabled"), QVariant::fromValue<qulonglong>(0));
    QVERIFY(!platform::registry().read("HKCU", run, "Evil"));
    QVERIFY(!platform::registry().read("HKCU", GameBar, "AutoGameModeEnabledX"));
    QCOMPARE(stored("HKCU", "Control Panel\\Mouse", "MouseSpeed"), QVariant("1")); // not deleted
    const QString log = logText();
    QVERIFY(log.contains("| WARNING  | Tweaks.Base | Restore of 'game_mode_enable' skipped HKCU\\" + run + "\\Evil"));
    QCOMPARE(log.count("skipped"), 3);
}

void TestRegistryTweak::restoreKeepsABackupKeyInTheRegistry()
{
    // A backup file is outside input: a key spelled with the services' pseudo-hive
    // still names the tweak's registry value, and never reaches sc.
    const RegistryTweak tweak(meta("game_mode_enable", "Game Mode"),
                              {{"HKCU", GameBar, "AutoGameModeEnabled", 1, RegDword}});
    const TweakResult result = tweak.restore(RawValues{{"SERVICE\\" + GameBar + "\\AutoGameModeEnabled", 0}});
    QVERIFY2(result.success, qPrintable(result.message + u' ' + result.details));
    QCOMPARE(stored("HKCU", GameBar, "AutoGameModeEnabled"), QVariant::fromValue<qulonglong>(0));
}

void TestRegistryTweak::restoreFallsBack_data()
{
    QTest::addColumn<bool>("nullValues");
    QTest::addColumn<bool>("withDefaults");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    const QString refused = "Could not restore the defaults: ['HKLM\\\\SOFTWARE\\\\Tovik\\\\Refused']";
    QTest::newRow("null, defaults") << true << true << false << refused;
    QTest::newRow("empty, defaults") << false << true << false << refused;
    QTest::newRow("null, no defaults") << true << false << false
                                       << "No backup or default values available to restore.";
    QTest::newRow("empty, no defaults") << false << false << false
                                        << "No backup or default values available to restore.";
}

void TestRegistryTweak::restoreFallsBack()
{
    QFETCH(bool, nullValues);
    QFETCH(bool, withDefaults);
    QFETCH(bool, success);
    QFETCH(QString, message);
    // The defaults reset one of the two values; a refused HKLM default makes it fail.
    QList<RegistryValue> defaults;
    if (withDefaults)
        defaults = {{"HKCU", GameBar, "AutoGameModeEnabled", 0, RegDword},
                    {"HKLM", "SOFTWARE\\Tovik", "Refused", 0, RegDword}};
    const RegistryTweak tweak(meta("game_mode_enable", "Game Mode"),
                              {{"HKCU", GameBar, "AutoGameModeEnabled", 1, RegDword},
                               {"HKCU", GameBar, "AllowAutoGameMode", 1, RegDword}},
                              defaults);
    QVERIFY(tweak.apply().success);
    const TweakResult result = tweak.restore(nullValues ? std::nullopt : std::optional<RawValues>(RawValues{}));
    QCOMPARE(result.success, success);
    QCOMPARE(result.message, message);
    QCOMPARE(stored("HKCU", GameBar, "AutoGameModeEnabled"), QVariant::fromValue<qulonglong>(withDefaults ? 0 : 1));
    QCOMPARE(stored("HKCU", GameBar, "AllowAutoGameMode"), QVariant::fromValue<qulonglong>(1));
}

void TestRegistryTweak::hiveTexts_data()
{
    QTest::addColumn<QString>("hive");
    QTest::addColumn<QString>("storedHive");
    QTest::newRow("lower case") << "hkcu" << "HKCU";
    QTest::newRow("unknown short name") << "HKXX" << "HKCU";
    QTest::newRow("long root name") << "HKEY_LOCAL_MACHINE" << "HKCU";
    QTest::newRow("lower-case machine") << "hklm" << "HKLM";
}

void TestRegistryTweak::hiveTexts()
{
    QFETCH(QString, hive);
    QFETCH(QString, storedHive);
    QVERIFY(SimulatedMachine::set_setting("elevated", "1"));
    QVERIFY(write_registry(hive, "Software\\Tovik", "Hive", 7));
    QCOMPARE(stored(storedHive, "Software\\Tovik", "Hive"), QVariant::fromValue<qulonglong>(7));
    QCOMPARE(read_registry(hive, "Software\\Tovik", "Hive"), QVariant::fromValue<qulonglong>(7));
    QVERIFY(delete_registry_value(hive, "Software\\Tovik", "Hive"));
    QVERIFY(!delete_registry_value(hive, "Software\\Tovik", "Hive"));
    QCOMPARE(read_registry(hive, "Software\\Tovik", "Hive", "fallback"), QVariant("fallback"));
}

void TestRegistryTweak::dataOfWrongFormIsLeftToTheCaller_data()
{
    QTest::addColumn<QVariant>("data");
    QTest::addColumn<quint32>("type");
    QTest::newRow("text for DWORD") << QVariant("1") << quint32(RegDword);
    QTest::newRow("DWORD above range") << QVariant::fromValue<qulonglong>(4294967296ull) << quint32(RegDword);
    QTest::newRow("negative DWORD") << QVariant(-1) << quint32(RegDword);
    QTest::newRow("list for text") << QVariant(QStringList{"a"}) << quint32(RegSz);
    QTest::newRow("integer for text") << QVariant(1) << quint32(RegSz);
}

void TestRegistryTweak::dataOfWrongFormIsLeftToTheCaller()
{
    QFETCH(QVariant, data);
    QFETCH(quint32, type);
    QVERIFY_THROWS_EXCEPTION(RegistryDataError, write_registry("HKCU", "Software\\Tovik", "Bad", data, type));
    QVERIFY(!platform::registry().key_exists("HKCU", "Software\\Tovik"));
}

QTEST_GUILESS_MAIN(TestRegistryTweak)
#include "tst_registry_tweak.moc"
