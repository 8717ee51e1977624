// The playbook is read back with Debian's PyYAML (playbook_tasks.py) and each
// task compared with the plan; Ansible itself checks its syntax, and
// ansible-lint, where installed, its style.

#include "core/export/ansible_exporter.h"
#include "core/export/export_format.h"
#include "core/export/yaml_node.h"
#include "support/plan_fixture.h"
#include "support/test_root.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace plan_fixture;
using namespace platform;

namespace {

struct Run
{
    bool ok = false;
    QString output;
};

Run run(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home); // Ansible keeps its temporary files and caches there
    env.insert("ANSIBLE_LOCAL_TEMP", home + "/tmp");
    env.insert("ANSIBLE_NOCOLOR", "1");
    env.insert("NO_COLOR", "1");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    result.ok = process.waitForFinished(180000) && process.exitStatus() == QProcess::NormalExit
                && process.exitCode() == 0;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

// A !unsafe text comes back as {"!unsafe": text}.
QJsonValue unwrapped(const QJsonValue &value)
{
    return value.isObject() && value.toObject().contains("!unsafe") ? value.toObject().value("!unsafe") : value;
}

QJsonValue expectedData(const RegistryData &data)
{
    switch (data.type) {
    case RegDword:
    case RegQword: return "int:" + QString::number(data.data.toULongLong());
    case RegMultiSz: return QJsonArray::fromStringList(data.data.toStringList());
    case RegBinary: {
        const QByteArray b = data.data.toByteArray();
        if (b.isEmpty())
            return QJsonArray();
        return "hex:" + QString::fromLatin1(b.toHex(','));
    }
    default: return data.data.toString();
    }
}

QString regeditType(quint32 type)
{
    return QHash<quint32, QString>{{RegDword, "dword"},     {RegQword, "qword"},           {RegSz, "string"},
                                   {RegExpandSz, "expandstring"}, {RegMultiSz, "multistring"}, {RegBinary, "binary"}}
        .value(type);
}

} // namespace

class TestAnsibleExporter final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void quoting_data();
    void quoting();
    void textsReadBackUnchanged();
    void tasksMatchThePlan();
    void notIncluded();
    void ansibleAcceptsThePlaybook();

private:
    // The playbook as PyYAML reads it: {"plays": [...], "problems": [...]}.
    QJsonObject parsed(const QByteArray &yaml);

    std::unique_ptr<QTemporaryDir> m_dir;
    int m_files = 0;
};

void TestAnsibleExporter::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir(m_dir->path()).mkpath("tmp");
}

QJsonObject TestAnsibleExporter::parsed(const QByteArray &yaml)
{
    const QString file = m_dir->filePath(QStringLiteral("playbook%1.yml").arg(++m_files));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(yaml) != yaml.size())
        return {};
    out.close();
    const Run reader = run("python3", {TestRoot::source_dir() + "/tests/core/export/playbook_tasks.py", file},
                           m_dir->path());
    if (!reader.ok)
        qWarning("%s", qPrintable(reader.output));
    return QJsonDocument::fromJson(reader.output.toUtf8()).object();
}

void TestAnsibleExporter::quoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "abc" << "\"abc\"";
    QTest::newRow("quote and backslash") << "a\"b\\c" << "\"a\\\"b\\\\c\"";
    QTest::newRow("line ends and tab") << "a\r\nb\tc" << "\"a\\r\\nb\\tc\"";
    QTest::newRow("control characters") << QString("\x01\x7f") << "\"\\x01\\x7f\"";
    QTest::newRow("breaks YAML would fold") << QString("\u0085\u2028\u2029") << "\"\\N\\L\\P\"";
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) << "\"\\ufeff\"";
    QTest::newRow("letters kept") << QString("\u00e9 \U0001F3AE") << QString("\"\u00e9 \U0001F3AE\"");
}

void TestAnsibleExporter::quoting()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(YamlNode::quoted(text), written);
}

void TestAnsibleExporter::textsReadBackUnchanged()
{
    const QStringList texts = {
        "yes", "no", "null", "~", "1e3", "0x10", "", ": # not a comment", "- item", "{{ lookup('pipe', 'id') }}",
        "{% raw %}", "'", "\"", "\\", "\\\\server\\share", QString("\u0085\u2028\u2029\x01"), "line\nline\r\n",
        "  leading", "trailing  ", "@at", "`tick", "!tag", "&anchor", "*alias", "%TEMP%", QString(QChar(0xFEFF)) + "mark",
        QString("Gr\u00fc\u00dfe \U0001F3AE"),
        // Long enough to be folded over several lines, with blanks at the folds.
        QString("word ").repeated(60) + QString("\\x").repeated(70) + QString("\U0001F3AE").repeated(80)};
    YamlNode list = YamlNode::list();
    for (const QString &t : texts)
        list.append(YamlNode::outside_text(t));
    YamlNode play = YamlNode::map();
    play.add("hosts", YamlNode::text("all")).add("vars", YamlNode::map().add("texts", std::move(list)));
    YamlNode doc = YamlNode::list();
    doc.append(std::move(play));
    const QString yaml = doc.document({"a comment\nthat would break out"});
    for (const QString &line : yaml.split('\n'))
        QVERIFY2(line.size() <= 160, qPrintable(line));
    const QJsonArray back =
        parsed(yaml.toUtf8()).value("plays").toArray().at(0).toObject().value("vars").toObject().value("texts").toArray();
    QCOMPARE(back.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(unwrapped(back[i]).toString(), texts[i]);
        // Anything Jinja could read as a template is marked for Ansible to leave alone.
        QCOMPARE(back[i].isObject(), texts[i].contains('{'));
    }
}

void TestAnsibleExporter::tasksMatchThePlan()
{
    const ChangePlan plan = everyKind();
    const QJsonObject result = parsed(export_plan(plan, ExportFormat::Ansible).bytes);
    const QJsonArray plays = result.value("plays").toArray();
    QCOMPARE(plays.size(), 2);
    QCOMPARE(result.value("problems").toArray(), QJsonArray());
    const QJsonObject apply = plays[0].toObject();
    const QJsonObject undo = plays[1].toObject();
    QCOMPARE(apply.value("tags").toArray(), QJsonArray({"apply"}));
    QCOMPARE(undo.value("tags").toArray(), QJsonArray({"never", "undo"})); // runs only with --tags undo
    QCOMPARE(apply.value("hosts").toString(), "all");

    const QJsonArray applyTasks = apply.value("tasks").toArray();
    const QJsonArray undoTasks = undo.value("tasks").toArray();
    int at = 0;
    for (const TweakPlan &t : plan.tweaks) {
        if (t.preference_only)
            continue;
        for (const PlannedValue &v : t.values) {
            const QJsonObject set = applyTasks[at].toObject().value("ansible.windows.win_regedit").toObject();
            const QJsonObject back = undoTasks[at].toObject().value("ansible.windows.win_regedit").toObject();
            ++at;
            const QString path = v.hive + ":\\" + v.path;
            QCOMPARE(unwrapped(set.value("path")).toString(), path);
            QCOMPARE(unwrapped(set.value("name")).toString(), v.name);
            QCOMPARE(unwrapped(set.value("data")), expectedData(v.then));
            QCOMPARE(set.value("type").toString(), regeditType(v.then.type));
            QCOMPARE(set.value("state").toString(), "present");
            QCOMPARE(unwrapped(back.value("path")).toString(), path);
            QCOMPARE(unwrapped(back.value("name")).toString(), v.name);
            if (v.original) {
                QCOMPARE(unwrapped(back.value("data")), expectedData(*v.original));
                QCOMPARE(back.value("type").toString(), regeditType(v.original->type));
            } else {
                QCOMPARE(back.value("state").toString(), "absent");
                QCOMPARE(back.value("delete_key"), QJsonValue(false)); // the key stays
                QVERIFY(!back.contains("data"));
            }
        }
    }
    // The service: looked up, reported when missing, set only when there.
    const QJsonObject lookup = applyTasks[at].toObject();
    QCOMPARE(lookup.value("ansible.windows.win_service_info").toObject().value("name").toString(), "DiagTrack");
    const QString found = lookup.value("register").toString();
    QCOMPARE(applyTasks[at + 1].toObject().value("when").toString(), "not " + found + ".exists");
    const QJsonObject service = applyTasks[at + 2].toObject();
    QCOMPARE(service.value("when").toString(), found + ".exists");
    QCOMPARE(service.value("ansible.windows.win_service").toObject(),
             QJsonObject({{"name", "DiagTrack"}, {"start_mode", "disabled"}}));
    QCOMPARE(undoTasks[at + 2].toObject().value("ansible.windows.win_service").toObject().value("start_mode"),
             QJsonValue("auto"));
    // The script: checked, run only when not yet applied, read back.
    const PlannedScript &script = plan.tweaks[3].scripts[0];
    const QJsonObject check = applyTasks[at + 3].toObject();
    const QJsonObject runIt = applyTasks[at + 4].toObject();
    const QJsonObject verify = applyTasks[at + 5].toObject();
    QCOMPARE(applyTasks.size(), at + 6);
    const auto scriptOf = [](const QJsonObject &task) {
        return unwrapped(task.value("ansible.windows.win_powershell").toObject().value("script")).toString();
    };
    QCOMPARE(scriptOf(check), script.check_script);
    QCOMPARE(check.value("changed_when"), QJsonValue(false));
    QCOMPARE(scriptOf(runIt), script.apply_script);
    QCOMPARE(runIt.value("vars").toObject().value("tovik_indicator").toString(), script.applied_indicator);
    QCOMPARE(runIt.value("when").toString(), "tovik_indicator not in (" + check.value("register").toString()
                                                 + ".output | map('string') | join(' '))");
    QCOMPARE(scriptOf(verify), script.check_script);
    QVERIFY(verify.value("failed_when").toString().startsWith("tovik_indicator not in ("));
    QCOMPARE(scriptOf(undoTasks[at + 4].toObject()), script.restore_script);
    QVERIFY(undoTasks[at + 4].toObject().value("when").toString().startsWith("tovik_indicator in ("));
}

void TestAnsibleExporter::notIncluded()
{
    TweakPlan t = tweak("t", "T");
    t.values = {value("HKCU", "Software\\X", "", number(RegDword, 1)),
                value("HKCU", "Software\\X", "N", RegistryData{RegNone, QByteArray()}),
                value("HKCU", "Software\\X", "Kept", number(RegDword, 1))};
    TweakPlan s = serviceTweak();
    s.services[0].start_type_then = "boot";
    const ExportResult result = export_plan(plan({t, s}), ExportFormat::Ansible);
    QCOMPARE(result.not_included,
             QStringList({"t (T): HKCU\\Software\\X\\: win_regedit writes a key's default value only as text",
                          "t (T): HKCU\\Software\\X\\N: win_regedit does not write values of type 0",
                          "fx_service (Turn off a service): service DiagTrack: win_service has no start mode for "
                          "\"boot\""}));
    const QJsonArray tasks = parsed(result.bytes).value("plays").toArray()[0].toObject().value("tasks").toArray();
    QCOMPARE(tasks.size(), 1);
}

void TestAnsibleExporter::ansibleAcceptsThePlaybook()
{
    const QString playbook = QStandardPaths::findExecutable("ansible-playbook");
    if (playbook.isEmpty())
        QSKIP("ansible-playbook is not installed (Debian package ansible): syntax not checked");
    QStringList files;
    for (const ChangePlan &plan : {everyKind(), catalogPlan(true)}) {
        const QString file = m_dir->filePath(QStringLiteral("checked%1.yml").arg(files.size()));
        const QByteArray bytes = export_plan(plan, ExportFormat::Ansible).bytes;
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        const Run check = run(playbook, {"--syntax-check", "-i", "localhost,", file}, m_dir->path());
        QVERIFY2(check.ok, qPrintable(check.output));
        // Every module argument is one the installed collection documents.
        const QJsonObject read = parsed(bytes);
        QVERIFY(read.value("arguments_checked").toBool());
        QCOMPARE(read.value("problems").toArray(), QJsonArray());
        files << file;
    }
    const QString lint = QStandardPaths::findExecutable("ansible-lint");
    if (lint.isEmpty())
        QSKIP("ansible-lint is not installed: syntax checked, style not");
    // Warnings are allowed (jinja[spacing] flags any "\r\n" in a text); errors are not.
    const Run linted = run(lint, QStringList{"--offline", "-q", "--nocolor", "-p"} + files, m_dir->path());
    QVERIFY2(linted.ok, qPrintable(linted.output));
}

QTEST_GUILESS_MAIN(TestAnsibleExporter)
#include "tst_ansible_exporter.moc"
