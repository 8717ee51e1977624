#include "core/export/ansible_exporter.h"

#include "core/export/yaml_node.h"
#include "platform/registry_names.h"

using namespace platform;

namespace {

QString regeditType(quint32 type)
{
    switch (type) {
    case RegDword: return QStringLiteral("dword");
    case RegQword: return QStringLiteral("qword");
    case RegSz: return QStringLiteral("string");
    case RegExpandSz: return QStringLiteral("expandstring");
    case RegMultiSz: return QStringLiteral("multistring");
    case RegBinary: return QStringLiteral("binary");
    default: return QString();
    }
}

YamlNode regeditData(const RegistryData &data)
{
    switch (data.type) {
    case RegDword:
    case RegQword:
        return YamlNode::integer(data.data.toULongLong());
    case RegMultiSz: {
        YamlNode list = YamlNode::list();
        for (const QString &text : data.data.toStringList())
            list.append(YamlNode::outside_text(text));
        return list;
    }
    case RegBinary: {
        const QByteArray bytes = data.data.toByteArray();
        if (bytes.isEmpty())
            return YamlNode::list();
        QStringList hex;
        for (const char byte : bytes)
            hex << QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
        return YamlNode::text(QStringLiteral("hex:") + hex.join(u','));
    }
    default:
        return YamlNode::outside_text(data.data.toString());
    }
}

// The data as win_regedit writes it, or nothing with the reason.
std::optional<RegistryData> playbookData(const PlannedValue &value, const RegistryData &data, QString *why)
{
    const auto checked = ExportSelection::checked_data(data, why);
    if (!checked)
        return std::nullopt;
    if (regeditType(checked->type).isEmpty()) {
        *why = QStringLiteral("win_regedit does not write values of type %1").arg(checked->type);
        return std::nullopt;
    }
    if (value.name.isEmpty() && checked->type != RegSz) {
        *why = QStringLiteral("win_regedit writes a key's default value only as text");
        return std::nullopt;
    }
    return checked;
}

YamlNode task(const QString &name, const QString &module, YamlNode arguments)
{
    YamlNode node = YamlNode::map();
    node.add(QStringLiteral("name"), YamlNode::outside_text(name));
    node.add(module, std::move(arguments));
    return node;
}

YamlNode regeditTask(const PlannedValue &value, const QString &tweak, const RegistryData *data)
{
    YamlNode arguments = YamlNode::map();
    arguments.add(QStringLiteral("path"), YamlNode::outside_text(AnsibleExporter::registry_path(value.hive, value.path)));
    arguments.add(QStringLiteral("name"), YamlNode::outside_text(value.name));
    if (data) {
        arguments.add(QStringLiteral("data"), regeditData(*data));
        arguments.add(QStringLiteral("type"), YamlNode::text(regeditType(data->type)));
        arguments.add(QStringLiteral("state"), YamlNode::text(QStringLiteral("present")));
    } else {
        arguments.add(QStringLiteral("state"), YamlNode::text(QStringLiteral("absent")));
        // Without this an absent default value would take its whole key along.
        arguments.add(QStringLiteral("delete_key"), YamlNode::boolean(false));
    }
    const QString verb = data ? QStringLiteral("Set") : QStringLiteral("Delete");
    const QString shown = value.name.isEmpty() ? value.key_text() + QStringLiteral("(default)") : value.key_text();
    return task(QStringLiteral("%1 %2 (%3)").arg(verb, shown, tweak),
                QStringLiteral("ansible.windows.win_regedit"), std::move(arguments));
}

YamlNode play(const QString &name, const QStringList &tags, YamlNode tasks)
{
    YamlNode tagList = YamlNode::list();
    for (const QString &tag : tags)
        tagList.append(YamlNode::text(tag));
    YamlNode node = YamlNode::map();
    node.add(QStringLiteral("name"), YamlNode::outside_text(name));
    node.add(QStringLiteral("hosts"), YamlNode::text(QStringLiteral("all")));
    node.add(QStringLiteral("gather_facts"), YamlNode::boolean(false));
    node.add(QStringLiteral("tags"), std::move(tagList));
    node.add(QStringLiteral("tasks"), std::move(tasks));
    return node;
}

} // namespace

QString AnsibleExporter::registry_path(const QString &hive, const QString &path)
{
    return canonical_hive(hive) + QStringLiteral(":\\") + path;
}

QString AnsibleExporter::start_mode(const QString &start_type)
{
    if (start_type == QLatin1String("auto") || start_type == QLatin1String("manual")
        || start_type == QLatin1String("disabled"))
        return start_type;
    if (start_type == QLatin1String("delayed-auto"))
        return QStringLiteral("delayed");
    return QString();
}

void AnsibleExporter::add_values(YamlNode &apply, YamlNode &undo, QStringList &omitted) const
{
    for (const auto &value : m_selection.values()) {
        const PlannedValue &planned = value.part;
        QString why;
        const auto then = playbookData(planned, planned.then, &why);
        const auto original = planned.original ? playbookData(planned, *planned.original, &why) : std::nullopt;
        if (!then || (planned.original && !original)) {
            omitted << ExportSelection::omission(value, planned.key_text() + QStringLiteral(": ") + why);
            continue;
        }
        apply.append(regeditTask(planned, value.tweak_id, &*then));
        undo.append(regeditTask(planned, value.tweak_id, original ? &*original : nullptr));
    }
}

void AnsibleExporter::add_services(YamlNode &apply, YamlNode &undo, QStringList &omitted) const
{
    int index = 0;
    const auto addTasks = [&](YamlNode &tasks, const ExportPart<PlannedService> &service, const QString &mode) {
        const QString found = QStringLiteral("tovik_service_%1").arg(++index);
        const QString tweak = service.tweak_id;
        const QString name = service.part.service;
        YamlNode lookup = YamlNode::map();
        lookup.add(QStringLiteral("name"), YamlNode::outside_text(name));
        YamlNode first = task(QStringLiteral("Look up service %1 (%2)").arg(name, tweak),
                              QStringLiteral("ansible.windows.win_service_info"), std::move(lookup));
        tasks.append(std::move(first.add(QStringLiteral("register"), YamlNode::text(found))));
        YamlNode message = YamlNode::map();
        message.add(QStringLiteral("msg"), YamlNode::outside_text(QStringLiteral("service %1 is not on this host: skipped").arg(name)));
        YamlNode missing = task(QStringLiteral("Report that service %1 is missing (%2)").arg(name, tweak),
                                QStringLiteral("ansible.builtin.debug"), std::move(message));
        tasks.append(std::move(missing.add(QStringLiteral("when"), YamlNode::text(QStringLiteral("not ") + found + QStringLiteral(".exists")))));
        YamlNode arguments = YamlNode::map();
        arguments.add(QStringLiteral("name"), YamlNode::outside_text(name));
        arguments.add(QStringLiteral("start_mode"), YamlNode::text(mode));
        YamlNode set = task(QStringLiteral("Set start type %1 for service %2 (%3)").arg(mode, name, tweak),
                            QStringLiteral("ansible.windows.win_service"), std::move(arguments));
        tasks.append(std::move(set.add(QStringLiteral("when"), YamlNode::text(found + QStringLiteral(".exists")))));
    };
    for (const auto &service : m_selection.services()) {
        const QString then = start_mode(service.part.start_type_then);
        if (then.isEmpty()) {
            omitted << ExportSelection::omission(service, QStringLiteral("service %1: win_service has no start mode "
                                                                         "for \"%2\"")
                                                              .arg(service.part.service, service.part.start_type_then));
            continue;
        }
        addTasks(apply, service, then);
        const QString original = start_mode(service.part.start_type_original);
        if (original.isEmpty()) {
            omitted << ExportSelection::omission(service, QStringLiteral("service %1: its original start type is not "
                                                                         "known, so the undo play leaves it")
                                                              .arg(service.part.service));
            continue;
        }
        addTasks(undo, service, original);
    }
}

void AnsibleExporter::add_scripts(YamlNode &apply, YamlNode &undo) const
{
    int index = 0;
    // Checks first and runs only when the state differs, then reads back.
    const auto addTasks = [&](YamlNode &tasks, const ExportPart<PlannedScript> &script, const QString &run,
                              bool applied) {
        ++index;
        const QString tweak = script.tweak_id;
        const QString before = QStringLiteral("tovik_%1_check_%2").arg(applied ? "apply" : "undo").arg(index);
        const QString after = QStringLiteral("tovik_%1_verify_%2").arg(applied ? "apply" : "undo").arg(index);
        const auto differs = [&](const QString &result) {
            return QStringLiteral("tovik_indicator %1 (%2.output | map('string') | join(' '))")
                .arg(applied ? QStringLiteral("not in") : QStringLiteral("in"), result);
        };
        const auto powershell = [&](const QString &name, const QString &text) {
            YamlNode arguments = YamlNode::map();
            arguments.add(QStringLiteral("script"), YamlNode::outside_text(text));
            YamlNode node = task(name, QStringLiteral("ansible.windows.win_powershell"), std::move(arguments));
            YamlNode vars = YamlNode::map();
            vars.add(QStringLiteral("tovik_indicator"), YamlNode::outside_text(script.part.applied_indicator));
            node.add(QStringLiteral("vars"), std::move(vars));
            return node;
        };
        const bool checked = !script.part.check_script.trimmed().isEmpty();
        YamlNode runTask = powershell(QStringLiteral("Run the script (%1)").arg(tweak), run);
        if (checked) {
            YamlNode check = powershell(QStringLiteral("Check the state (%1)").arg(tweak), script.part.check_script);
            check.add(QStringLiteral("register"), YamlNode::text(before));
            check.add(QStringLiteral("changed_when"), YamlNode::boolean(false));
            check.add(QStringLiteral("check_mode"), YamlNode::boolean(false));
            tasks.append(std::move(check));
            runTask.add(QStringLiteral("when"), YamlNode::text(differs(before)));
        }
        tasks.append(std::move(runTask));
        if (!checked)
            return;
        YamlNode verify = powershell(QStringLiteral("Read the state back (%1)").arg(tweak), script.part.check_script);
        verify.add(QStringLiteral("register"), YamlNode::text(after));
        verify.add(QStringLiteral("changed_when"), YamlNode::boolean(false));
        verify.add(QStringLiteral("check_mode"), YamlNode::boolean(false));
        verify.add(QStringLiteral("failed_when"), YamlNode::text(differs(after)));
        verify.add(QStringLiteral("when"), YamlNode::text(QStringLiteral("not ansible_check_mode")));
        tasks.append(std::move(verify));
    };
    for (const auto &script : m_selection.scripts()) {
        addTasks(apply, script, script.part.apply_script, true);
        if (!script.part.restore_script.trimmed().isEmpty())
            addTasks(undo, script, script.part.restore_script, false);
    }
}

ExportResult AnsibleExporter::run() const
{
    ExportResult result;
    YamlNode apply = YamlNode::list();
    YamlNode undo = YamlNode::list();
    QStringList omitted;
    add_values(apply, undo, omitted);
    add_services(apply, undo, omitted);
    add_scripts(apply, undo);
    for (const auto &script : m_selection.scripts()) {
        if (script.part.check_script.trimmed().isEmpty())
            omitted << ExportSelection::omission(script, QStringLiteral("has no check, so its script runs every time "
                                                                        "and is not read back"));
        if (script.part.restore_script.trimmed().isEmpty())
            omitted << ExportSelection::omission(script, QStringLiteral("has no undo script, so the undo play leaves it"));
    }
    result.not_included = m_selection.not_included() + omitted;

    const int tweaks = m_selection.tweak_count();
    YamlNode playbook = YamlNode::list();
    playbook.append(play(QStringLiteral("TOVIK'S OPTIMIZER: apply %1 tweaks").arg(tweaks), {QStringLiteral("apply")},
                         std::move(apply)));
    playbook.append(play(QStringLiteral("TOVIK'S OPTIMIZER: put back what the exporting machine held"),
                         {QStringLiteral("never"), QStringLiteral("undo")}, std::move(undo)));
    QStringList comments{
        QStringLiteral("TOVIK'S OPTIMIZER: %1 tweaks for Windows hosts (WinRM or SSH, ansible.windows).").arg(tweaks),
        QStringLiteral("Apply:    ansible-playbook -i INVENTORY FILE [-l GROUP] [--check --diff]"),
        QStringLiteral("Undo:     ansible-playbook -i INVENTORY FILE [-l GROUP] --tags undo"),
    };
    if (m_selection.writes_current_user())
        comments << QStringLiteral("HKCU values go to the hive of the account Ansible connects as.");
    if (!result.not_included.isEmpty()) {
        comments << QStringLiteral("Not included:");
        for (const QString &line : result.not_included)
            comments << QStringLiteral("  ") + line;
    }
    result.bytes = playbook.document(comments).toUtf8();
    return result;
}
