#include "core/config_manager.h"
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
    config.set("theme", "ocean");
    QVERIFY(readSettings().startsWith("{\n  \"theme\": \"ocean\""));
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
