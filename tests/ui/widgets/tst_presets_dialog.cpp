#include "core/presets/preset_store.h"
#include "support/test_root.h"
#include "ui/widgets/presets_dialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The dialog with every question answered by the test.
class ScriptedPresets final : public PresetsDialog
{
public:
    using PresetsDialog::PresetsDialog;
    std::optional<QString> text;
    QString open_path;
    QString save_path;
    bool confirm = true;
    QStringList asked;
    QString prompt;

protected:
    std::optional<QString> ask_text(const QString &title, const QString &label, const QString &) override
    {
        asked << title;
        prompt = label;
        return text;
    }
    QString ask_open_file() override { return open_path; }
    QString ask_save_file(const QString &) override { return save_path; }
    bool ask_confirm(const QString &title, const QString &) override
    {
        asked << title;
        return confirm;
    }
};

const PresetFile::KnownId known = [](const QString &id) { return id.startsWith(QLatin1String("t_")); };

QStringList names(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->data(Qt::UserRole).toString();
    return out;
}

} // namespace

class TestPresetsDialog final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<TestRoot>();
        m_store = std::make_unique<PresetStore>(known);
    }
    void cleanup()
    {
        m_store.reset();
        m_root.reset();
    }

    void saveLoadRenameDelete();
    void builtInPresetsStayPut();
    void refusedImportChangesNothing();
    void exportWritesTheFile();

private:
    std::unique_ptr<TestRoot> m_root;
    std::unique_ptr<PresetStore> m_store;
};

void TestPresetsDialog::saveLoadRenameDelete()
{
    ScriptedPresets dialog(m_store.get(), {"t_a", "t_b"});
    dialog.text = QStringLiteral("Evening");
    dialog.save_selection();
    QVERIFY2(dialog.prompt.contains("2 selected"), qPrintable(dialog.prompt)); // it says what it saves
    QVERIFY2(names(dialog.list()).contains("Evening"), qPrintable(dialog.status()->text()));
    QVERIFY(dialog.status()->text().contains("Saved"));
    QCOMPARE(dialog.current()->name, QStringLiteral("Evening"));

    // A second save under the same name is refused, not overwritten.
    ScriptedPresets other(m_store.get(), {"t_c"});
    other.text = QStringLiteral("evening");
    other.save_selection();
    QVERIFY(other.status()->text().contains("already exists"));
    QCOMPARE(m_store->find("Evening").preset.tweaks, QStringList({"t_a", "t_b"}));

    dialog.text = QStringLiteral("Night");
    dialog.rename_current();
    QCOMPARE(dialog.current()->name, QStringLiteral("Night"));
    QVERIFY(!names(dialog.list()).contains("Evening"));

    QSignalSpy loaded(&dialog, &PresetsDialog::load_requested);
    dialog.load_current();
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.front().front().value<Preset>().tweaks, QStringList({"t_a", "t_b"}));

    dialog.confirm = false;
    dialog.delete_current();
    QVERIFY(names(dialog.list()).contains("Night"));
    dialog.confirm = true;
    dialog.delete_current();
    QVERIFY(!names(dialog.list()).contains("Night"));
    QVERIFY(m_store->saved().isEmpty());

    ScriptedPresets nothing(m_store.get(), {});
    nothing.save_selection();
    QVERIFY(nothing.asked.isEmpty());
}

void TestPresetsDialog::builtInPresetsStayPut()
{
    PresetStore store([](const QString &) { return true; });
    ScriptedPresets dialog(&store, {"x"});
    QCOMPARE(names(dialog.list()).mid(0, 4), QStringList({"Recommended", "Privacy", "Gaming", "Lean desktop"}));
    QVERIFY(dialog.select("Gaming"));
    QVERIFY(dialog.description()->text().startsWith("For a PC used to play"));
    // Rename and Delete cannot be pressed on a built-in one, and say why on hover.
    for (const char *name : {"PresetRename", "PresetDelete"}) {
        auto *button = dialog.findChild<QPushButton *>(name);
        QVERIFY(button);
        QVERIFY(!button->isEnabled());
        QVERIFY2(button->toolTip().contains("Built-in"), qPrintable(button->toolTip()));
    }
    dialog.text = QStringLiteral("Mine");
    dialog.rename_current();
    dialog.delete_current();
    QVERIFY(dialog.asked.isEmpty());
    QCOMPARE(dialog.list()->count(), 4);
}

void TestPresetsDialog::refusedImportChangesNothing()
{
    QString error;
    const QString saved = m_store->save({QStringLiteral("Mine"), {}, {"t_a"}}, false, &error);
    QFile original(saved);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();

    ScriptedPresets dialog(m_store.get(), {});
    const QString path = m_root->file("import.json");
    for (const QByteArray &bytes : {QByteArray(R"({"name": "Mine", "tweaks": ["t_b"]})"),
                                    QByteArray(R"({"name": "New", "tweaks": ["t_b", "t_b"]})"), QByteArray("{")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        dialog.open_path = path;
        dialog.import_file();
        QVERIFY2(dialog.status()->text().startsWith("Not imported: "), qPrintable(dialog.status()->text()));
        QCOMPARE(dialog.list()->count(), 1);
    }
    QVERIFY(dialog.status()->text().contains(path));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QCOMPARE(original.readAll(), before);

    QFile good(path);
    QVERIFY(good.open(QIODevice::WriteOnly | QIODevice::Truncate));
    good.write(R"({"name": "New", "tweaks": ["t_b"]})");
    good.close();
    dialog.import_file();
    QCOMPARE(dialog.current()->name, QStringLiteral("New"));
}

void TestPresetsDialog::exportWritesTheFile()
{
    QString error;
    m_store->save({QStringLiteral("Mine"), QStringLiteral("for the test"), {"t_a"}}, false, &error);
    ScriptedPresets dialog(m_store.get(), {});
    dialog.save_path = m_root->file("out/mine.json");
    dialog.export_current();
    QVERIFY(dialog.status()->text().startsWith("Not exported")); // the folder does not exist
    QDir().mkpath(m_root->file("out"));
    dialog.export_current();
    QVERIFY2(dialog.status()->text().startsWith("Exported"), qPrintable(dialog.status()->text()));
    const PresetRead back = PresetFile::read(dialog.save_path, known);
    QCOMPARE(back.preset.name, QStringLiteral("Mine"));
    QCOMPARE(back.preset.description, QStringLiteral("for the test"));
}

QTEST_MAIN(TestPresetsDialog)
#include "tst_presets_dialog.moc"
