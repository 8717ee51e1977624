#include "core/config_manager.h"
#include "core/logger.h"
#include "support/test_root.h"

#include <QFile>
#include <QtTest>

class TestConfigManager final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(); }
    void cleanup() { m_root.reset(); }

    void freshRootWritesAllDefaultsInOrder();
    void mergesFileKeysAndKeepsExtras();
    void badFileKeepsDefaultsAndIsUntouched_data();
    void badFileKeepsDefaultsAndIsUntouched();
    void valuesKeepTheirWrittenForm_data();
    void valuesKeepTheirWrittenForm();
    void getRules();
    void resetDropsExtraKeys();
    void nonAsciiIsEscapedAndReadBack();
    void unwritableFolderKeepsValuesInMemory();

private:
    QByteArray readSettings() const
    {
        QFile f(m_root->file("config/settings.json"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeSettings(const QByteArray &bytes) const
    {
        QDir().mkpath(m_root->file("config"));
        QFile f(m_root->file("config/settings.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QString logText() const
    {
        QFile f(get_log_path());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::unique_ptr<TestRoot> m_root;
};

void TestConfigManager::freshRootWritesAllDefaultsInOrder()
{
    ConfigManager config;
    const QByteArray expected =
        "{\n"
        "  \"theme\": \"dark\",\n"
        "  \"accent_color\": \"#3B82F6\",\n"
        "  \"animations_enabled\": true,\n"
        "  \"animation_intensity\": 1.0,\n"
        "  \"rounded_corners\": true,\n"
        "  \"glow_effects\": true,\n"
        "  \"background_effects\": true,\n"
        "  \"confirm_before_apply\": true,\n"
        "  \"auto_backup\": true,\n"
        "  \"auto_restore_point\": true,\n"
        "  \"show_detailed_output\": true,\n"
        "  \"check_admin_on_start\": true,\n"
        "  \"start_minimized\": false,\n"
        "  \"remember_window_size\": true,\n"
        "  \"window_width\": 1280,\n"
        "  \"window_height\": 800,\n"
        "  \"window_x\": null,\n"
        "  \"window_y\": null,\n"
        "  \"sidebar_collapsed\": false,\n"
        "  \"discord_client_id\": \"\",\n"
        "  \"discord_client_secret\": \"\",\n"
        "  \"google_client_id\": \"\",\n"
        "  \"google_client_secret\": \"\",\n"
        "  \"show_login\": true,\n"
        "  \"language\": \"en\",\n"
        "  \"show_welcome\": true,\n"
        "  \"tutorial_done\": false,\n"
        "  \"show_loading_message\": true,\n"
        "  \"notification_duration_sec\": 4,\n"
        "  \"smooth_scroll\": true,\n"
        "  \"hover_effects\": true,\n"
        "  \"page_animations\": true,\n"
        "  \"use_theme_accent\": true,\n"
        "  \"force_animations\": true\n"
        "}";
    QCOMPARE(readSettings(), expected);
    QCOMPARE(config.data().size(), 34);
}

void TestConfigManager::mergesFileKeysAndKeepsExtras()
{
    writeSettings(R"({"zzz_extra": 7, "theme": "ocean"})");
    ConfigManager config;
    QCOMPARE(config.get("theme").toString(), QString("ocean"));
    QCOMPARE(config.get("animations_enabled").toBool(), true);
    config.set("animation_intensity", 0.5);
    const QByteArray bytes = readSettings();
    QVERIFY(bytes.contains("  \"force_animations\": true,\n  \"zzz_extra\": 7\n}"));
    QVERIFY(bytes.contains("\"animation_intensity\": 0.5,"));
    QVERIFY(bytes.contains("\"theme\": \"ocean\","));
}

void TestConfigManager::badFileKeepsDefaultsAndIsUntouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("malformed") << QByteArray("{\"theme\": ");
    QTest::newRow("array") << QByteArray("[1, 2]");
    QTest::newRow("string") << QByteArray("\"dark\"");
}

void TestConfigManager::badFileKeepsDefaultsAndIsUntouched()
{
    QFETCH(QByteArray, content);
    writeSettings(content);
    ConfigManager config;
    QCOMPARE(config.get("theme").toString(), QString("dark"));
    QCOMPARE(config.data().size(), 34);
    QCOMPARE(readSettings(), content);
    QVERIFY(logText().contains("| ERROR    | Config | Failed to load settings: "));
    config.set("theme", "ocean");
    QVERIFY(readSettings().startsWith("{\n  \"theme\": \"ocean\""));
}

void TestConfigManager::valuesKeepTheirWrittenForm_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("slider step") << QVariant(0.2) << QByteArray("0.2");
    QTest::newRow("whole real keeps its point") << QVariant(1.0) << QByteArray("1.0");
    QTest::newRow("integer has none") << QVariant(7) << QByteArray("7");
    QTest::newRow("negative real") << QVariant(-2.5) << QByteArray("-2.5");
    QTest::newRow("smallest fixed real") << QVariant(0.0001) << QByteArray("0.0001");
    QTest::newRow("very small real") << QVariant(1e-5) << QByteArray("1e-05");
    QTest::newRow("1e15 still fixed") << QVariant(1e15) << QByteArray("1000000000000000.0");
    QTest::newRow("sixteen digits fixed") << QVariant(1234567890123456.0) << QByteArray("1234567890123456.0");
    QTest::newRow("1e16 in exponent form") << QVariant(1e16) << QByteArray("1e+16");
    QTest::newRow("very large real") << QVariant(2.5e300) << QByteArray("2.5e+300");
    QTest::newRow("list indented a level deeper")
        << QVariant(QVariantList{1e15, QString::fromUtf8("é")}) << QByteArray("[\n    1000000000000000.0,\n    \"\\u00e9\"\n  ]");
    QTest::newRow("empty map") << QVariant(QVariantMap()) << QByteArray("{}");
}

void TestConfigManager::valuesKeepTheirWrittenForm()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, text);
    {
        ConfigManager config;
        config.set("zzz", value);
    }
    QVERIFY2(readSettings().endsWith("  \"force_animations\": true,\n  \"zzz\": " + text + "\n}"),
             readSettings().right(80).constData());
    ConfigManager again;
    QCOMPARE(again.get("zzz"), value);
    QCOMPARE(again.get("zzz").typeId() == QMetaType::Double, value.typeId() == QMetaType::Double); // a real stays a real
}

void TestConfigManager::getRules()
{
    ConfigManager config;
    QVERIFY(config.get("window_x", 5).isNull());
    QVERIFY(config.get("no_such_key").isNull());
    QCOMPARE(config.get("no_such_key", "x").toString(), QString("x"));
    config.set("window_width", "wide");
    QCOMPARE(config.get("window_width").toString(), QString("wide"));
    QCOMPARE(config.get_int("window_width", 1280), 1280);
}

void TestConfigManager::resetDropsExtraKeys()
{
    writeSettings(R"({"extra": true, "theme": "ocean"})");
    ConfigManager config;
    config.reset();
    QVERIFY(logText().contains("| INFO     | Config | Settings reset to defaults.\n"));
    QCOMPARE(config.get("theme").toString(), QString("dark"));
    QVERIFY(!config.contains("extra"));
    QVERIFY(!readSettings().contains("extra"));
}

void TestConfigManager::nonAsciiIsEscapedAndReadBack()
{
    {
        ConfigManager config;
        config.set("discord_client_id", QString::fromUtf8("Zoë 🚀"));
    }
    QVERIFY(readSettings().contains(R"("discord_client_id": "Zo\u00eb \ud83d\ude80")"));
    ConfigManager again;
    QCOMPARE(again.get("discord_client_id").toString(), QString::fromUtf8("Zoë 🚀"));
}

void TestConfigManager::unwritableFolderKeepsValuesInMemory()
{
    // A file where the config folder should be: nothing can be written.
    QFile blocker(m_root->file("config"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ConfigManager config;
    config.set("theme", "ocean");
    QCOMPARE(config.get("theme").toString(), QString("ocean"));
}

QTEST_GUILESS_MAIN(TestConfigManager)
#include "tst_config_manager.moc"
