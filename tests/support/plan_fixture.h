#pragma once

// Change plans built by hand for the export tests: every registry value type,
// texts that quoting gets wrong, and one tweak of each kind.

#include "catalog/tweak_catalog.h"
#include "core/plan/change_plan.h"
#include "core/tweaks/powershell_tweak.h"
#include "core/tweaks/preference_only.h"
#include "core/tweaks/registry_tweak.h"

#include <QByteArray>
#include <QMetaType>
#include <QSet>
#include <QStringList>

Q_DECLARE_METATYPE(platform::RegistryData)
Q_DECLARE_METATYPE(ChangePlan)

namespace plan_fixture {

using platform::RegistryData;

inline RegistryData number(quint32 type, qulonglong n)
{
    return RegistryData{type, QVariant::fromValue<qulonglong>(n)};
}
inline RegistryData text(quint32 type, const QString &t) { return RegistryData{type, t}; }
inline RegistryData texts(const QStringList &t) { return RegistryData{platform::RegMultiSz, t}; }
inline RegistryData bytes(const QByteArray &b) { return RegistryData{platform::RegBinary, b}; }

const QString Base = QStringLiteral("Software\\TovikExportCheck");

/// Backslashes, quotes, non-ASCII letters, an emoji outside the BMP.
inline QString awkwardText()
{
    return QStringLiteral("Gr\u00fc\u00dfe \"quoted\" C:\\path\\ \u00e9\u00e8 \U0001F3AE end\\");
}

inline PlannedValue value(const QString &hive, const QString &path, const QString &name, const RegistryData &then,
                          std::optional<RegistryData> original = std::nullopt, bool fromJournal = false)
{
    PlannedValue v;
    v.hive = hive;
    v.path = path;
    v.name = name;
    v.now = original;
    v.then = then;
    v.original = original;
    v.original_from_journal = fromJournal;
    return v;
}

inline TweakPlan tweak(const QString &id, const QString &name, bool admin = false)
{
    TweakPlan t;
    t.tweak_id = id;
    t.name = name;
    t.category = QStringLiteral("Fixture");
    t.requires_admin = admin;
    return t;
}

/// One value of every type and shape, under HKCU\Software\TovikExportCheck;
/// the first few have originals (one from the journal), the rest were absent.
inline TweakPlan everyTypeTweak()
{
    using namespace platform;
    const QString types = Base + QStringLiteral("\\Types");
    TweakPlan t = tweak(QStringLiteral("fx_types"), QStringLiteral("Every value type"));
    QByteArray longBinary;
    for (int i = 0; i < 100; ++i)
        longBinary.append(char(i * 7));
    t.values = {
        value("HKCU", types, "Dword", number(RegDword, 1), number(RegDword, 0)),
        value("HKCU", types, "Replaced", number(RegDword, 2), text(RegSz, "was a text"), true),
        value("HKCU", types, "Text", text(RegSz, awkwardText()), text(RegSz, "before \"q\" \\ \u00e4")),
        value("HKCU", types, "", text(RegSz, QStringLiteral("default \u2713")), text(RegSz, "old default")),
        value("HKCU", types, "DwordMax", number(RegDword, 0xFFFFFFFFull)),
        value("HKCU", types, "Qword", number(RegQword, 0x0123456789ABCDEFull)),
        value("HKCU", types, "QwordMax", number(RegQword, 0xFFFFFFFFFFFFFFFFull)),
        value("HKCU", types, "EmptyText", text(RegSz, "")),
        value("HKCU", types, "TwoLines", text(RegSz, "line one\r\nline two")),
        value("HKCU", types, "Expand", text(RegExpandSz, "%SystemRoot%\\System32 \u00fc")),
        value("HKCU", types, "Multi", texts({"first", "zweite \u00e9", "back\\slash \"q\""})),
        value("HKCU", types, "EmptyMulti", texts({})),
        value("HKCU", types, "Binary", bytes(QByteArray("\x00\x9e\xff\x00", 4))),
        value("HKCU", types, "EmptyBinary", bytes(QByteArray())),
        value("HKCU", types, "LongBinary", bytes(longBinary)),
        value("HKCU", types, "we\"ird\\name", number(RegDword, 5)),
        value("HKCU", types, QStringLiteral("Gr\u00f6\u00dfe"), number(RegDword, 6)),
        value("HKCU", Base + QStringLiteral("\\New\\Deeper"), "", text(RegSz, "new default")),
        value("HKCU", Base + QStringLiteral("\\New\\Deeper"), "Created", number(RegDword, 8)),
    };
    return t;
}

inline TweakPlan machineTweak()
{
    TweakPlan t = tweak(QStringLiteral("fx_machine"), QStringLiteral("A machine-wide value"), true);
    t.values = {value("HKLM", Base, "Machine", number(platform::RegDword, 7))};
    return t;
}

inline TweakPlan serviceTweak()
{
    TweakPlan t = tweak(QStringLiteral("fx_service"), QStringLiteral("Turn off a service"), true);
    t.services = {PlannedService{"DiagTrack", "auto", "disabled", "auto"}};
    return t;
}

inline TweakPlan scriptTweak()
{
    TweakPlan t = tweak(QStringLiteral("fx_script"), QStringLiteral("Run a script"), true);
    t.scripts = {PlannedScript{"powercfg /hibernate off; Write-Output 'APPLIED'",
                               "powercfg /hibernate on; Write-Output 'RESTORED'",
                               "$h = Get-ItemProperty -Path \"HKLM:\\SYSTEM\\CurrentControlSet\\Control\\Power\" "
                               "-Name HibernateEnabled -EA SilentlyContinue\n"
                               "if ($h -and $h.HibernateEnabled -eq 0) { \"APPLIED\" } else { \"DEFAULT\" }",
                               "APPLIED"}};
    return t;
}

inline TweakPlan preferenceTweak()
{
    TweakPlan t = tweak(QStringLiteral("fx_preference"), QStringLiteral("A preference of the program"));
    t.preference_only = true;
    t.values = {value("HKCU", "Software\\ZedodiVodorurov", "Pref", number(platform::RegDword, 1))};
    return t;
}

inline ChangePlan plan(const QList<TweakPlan> &tweaks)
{
    ChangePlan p;
    p.tweaks = tweaks;
    return p;
}

/// One tweak of each kind plus a preference-only one.
inline ChangePlan everyKind()
{
    return plan({everyTypeTweak(), machineTweak(), serviceTweak(), scriptTweak(), preferenceTweak()});
}

/// The catalog as a plan that was never applied (with its scripts when
/// withScripts). A value that two tweaks write is kept with the first: the
/// planner reports such a pair as a conflict, which the export refuses.
inline ChangePlan catalogPlan(bool withScripts)
{
    ChangePlan plan;
    QSet<QString> seen;
    for (const TweakPtr &tweak : get_all_tweaks()) {
        TweakPlan t = plan_fixture::tweak(tweak->meta.id, tweak->meta.name, tweak->meta.requires_admin);
        t.preference_only = is_preference_only(*tweak);
        if (const auto *registry = dynamic_cast<const RegistryTweak *>(tweak.get())) {
            for (const RegistryValue &v : registry->values_to_set) {
                const QString identity = v.hive + u'\\' + v.path.toUpper() + u'\\' + v.name.toUpper();
                if (!seen.contains(identity))
                    t.values << value(v.hive, v.path, v.name, RegistryData{v.type, v.value});
                seen.insert(identity);
            }
        } else if (const auto *script = dynamic_cast<const PowerShellTweak *>(tweak.get())) {
            if (!withScripts)
                continue;
            t.scripts << PlannedScript{script->apply_script, script->restore_script, script->state_check_script,
                                       script->applied_indicator};
        }
        plan.tweaks << t;
    }
    return plan;
}

} // namespace plan_fixture
