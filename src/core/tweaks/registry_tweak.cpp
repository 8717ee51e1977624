#include "core/tweaks/registry_tweak.h"

#include "core/engine/value_writes.h"
#include "core/logger.h"
#include "core/tweaks/registry_access.h"
#include "platform/registry_convert.h"
#include "platform/registry_names.h"

namespace {

Logger &log() { return get_logger(QStringLiteral("Tweaks.Base")); }

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Equal by kind and content: integers by number, texts case-sensitively; an
// integer never equals a text.
bool sameData(const QVariant &current, const QVariant &wanted)
{
    if (isInteger(current) || isInteger(wanted)) {
        if (!isInteger(current) || !isInteger(wanted))
            return false;
        const bool currentNegative = current.typeId() != QMetaType::ULongLong && current.typeId() != QMetaType::ULong
                                     && current.toLongLong() < 0;
        const bool wantedNegative = wanted.typeId() != QMetaType::ULongLong && wanted.typeId() != QMetaType::ULong
                                    && wanted.toLongLong() < 0;
        if (currentNegative || wantedNegative)
            return currentNegative && wantedNegative && current.toLongLong() == wanted.toLongLong();
        return current.toULongLong() == wanted.toULongLong();
    }
    if (current.typeId() == QMetaType::QString || wanted.typeId() == QMetaType::QString)
        return current.typeId() == wanted.typeId() && current.toString() == wanted.toString();
    return current == wanted;
}

} // namespace

std::optional<platform::RegistryData> RegistryTweak::typed_backup_data(const QVariant &data, quint32 stored_type,
                                                                       const std::optional<platform::RegistryData> &current,
                                                                       quint32 tweak_type)
{
    // Backups keep data with its type under "value_types", older ones without.
    // Without it: a plain form of the data ("hex:" text was binary, a list a
    // multi-string, an integer past 32 bits a QWORD), then the value's type
    // now, then the type this tweak writes.
    const auto shaped = [&data](quint32 type) -> std::optional<platform::RegistryData> {
        QVariant value = data;
        if (type == platform::RegBinary && data.typeId() == QMetaType::QString) {
            QString text = data.toString();
            if (!text.startsWith(QLatin1String("hex:")))
                return std::nullopt;
            value = QByteArray::fromHex(text.mid(4).remove(u',').toLatin1());
        } else if (type == platform::RegMultiSz && data.typeId() == QMetaType::QVariantList) {
            value = data.toStringList();
        }
        return platform::normalized_registry_data({type, value});
    };
    quint32 form = platform::RegNone;
    if (data.typeId() == QMetaType::QVariantList || data.typeId() == QMetaType::QStringList)
        form = platform::RegMultiSz;
    else if (data.typeId() == QMetaType::QString && data.toString().startsWith(QLatin1String("hex:")))
        form = platform::RegBinary;
    else if (isInteger(data) && data.toULongLong() > 0xFFFFFFFFull)
        form = platform::RegQword;
    const quint32 fallback = isInteger(data) ? platform::RegDword : platform::RegSz;
    for (const quint32 type : {stored_type, form, current ? current->type : quint32(platform::RegNone), tweak_type,
                               fallback}) {
        if (type == platform::RegNone)
            continue;
        if (auto fits = shaped(type))
            return fits;
    }
    return platform::RegistryData{platform::RegSz, data.toString()};
}

RegistryTweak::RegistryTweak(TweakMeta meta, QList<RegistryValue> values_to_set, QList<RegistryValue> default_values)
    : BaseTweak(std::move(meta))
    , values_to_set(std::move(values_to_set))
    , default_values(std::move(default_values))
{
}

TweakStatus RegistryTweak::get_current_state() const
{
    if (values_to_set.isEmpty())
        return TweakStatus::UNKNOWN;
    const RegistryValue &first = values_to_set.first();
    const QVariant current = read_registry(first.hive, first.path, first.name);
    if (!current.isValid())
        return TweakStatus::DEFAULT;
    return sameData(current, first.value) ? TweakStatus::APPLIED : TweakStatus::DEFAULT;
}

RawValues RegistryTweak::get_current_values() const
{
    RawValues values;
    for (const RegistryValue &v : values_to_set)
        set_raw_value(values, v.key_text(), read_registry(v.hive, v.path, v.name));
    return values;
}

QList<ValueKey> RegistryTweak::value_keys() const
{
    QList<ValueKey> keys;
    for (const RegistryValue &v : values_to_set)
        keys.append({v.hive, v.path, v.name});
    return keys;
}

QList<StoredValue> RegistryTweak::target_values() const
{
    QList<StoredValue> wanted;
    for (const RegistryValue &v : values_to_set) {
        const platform::RegistryData data = registry_form({v.type, v.value});
        wanted.append(StoredValue::of(data.type, data.data));
    }
    return wanted;
}

TweakResult RegistryTweak::restore_from_backup(const BackupRead &newest) const
{
    QHash<QString, quint32> types;
    const std::optional<RawValues> original = newest(&types);
    return restore_typed(original, types);
}

TweakResult RegistryTweak::apply() const
{
    RawValues originals = get_current_values();
    ValueWrites writes;
    // Each value's data is put in its type's form as it is written: data of the wrong form stops the apply there.
    for (const RegistryValue &v : values_to_set)
        writes.write({v.hive, v.path, v.name}, StoredValue::of(v.type, v.value));
    if (!writes.ok())
        return writes.apply_failure(std::move(originals));
    return TweakResult(true, QStringLiteral("'") + meta.name + QStringLiteral("' applied successfully."), {},
                       meta.restart_required, std::move(originals));
}

TweakResult RegistryTweak::restore(const std::optional<RawValues> &original_values) const
{
    return restore_typed(original_values, {});
}

const RegistryValue *RegistryTweak::_value_for(const QString &hive, const QString &path, const QString &name) const
{
    const QString h = platform::canonical_hive(hive);
    const QString p = platform::registry_fold(path);
    const QString n = platform::registry_fold(name);
    for (const RegistryValue &v : values_to_set)
        if (platform::canonical_hive(v.hive) == h && platform::registry_fold(v.path) == p
            && platform::registry_fold(v.name) == n)
            return &v;
    return nullptr;
}

TweakResult RegistryTweak::restore_typed(const std::optional<RawValues> &original_values,
                                         const QHash<QString, quint32> &types) const
{
    if (original_values && !original_values->isEmpty()) {
        ValueWrites writes;
        for (const auto &[key, data] : *original_values) {
            const qsizetype first = key.indexOf(u'\\');
            const qsizetype last = key.lastIndexOf(u'\\');
            if (first < 0 || first == last)
                continue;
            const QString hive = key.left(first);
            const QString path = key.mid(first + 1, last - first - 1);
            const QString name = key.mid(last + 1);
            const RegistryValue *own = _value_for(hive, path, name);
            if (!own) {
                log().warning("Restore of '%s' skipped %s: not a value of this tweak", meta.id, key);
                continue;
            }
            std::optional<platform::RegistryData> target;
            if (data.isValid())
                target = typed_backup_data(data, types.value(key, platform::RegNone),
                                           platform::registry().read(platform::canonical_hive(hive), path, name),
                                           own->type);
            // A backup is outside input: its hive text names a registry hive even where it reads as the services' pseudo-hive.
            const ValueKey own_key{hive == ServiceHive ? platform::canonical_hive(hive) : hive, path, name};
            writes.write(own_key, target ? StoredValue::of(target->type, target->data) : StoredValue::absent());
        }
        if (!writes.ok())
            return writes.restore_failure(QStringLiteral("Partial restore failure: "));
        return TweakResult(true, QStringLiteral("'") + meta.name + QStringLiteral("' restored from backup."));
    }
    if (!default_values.isEmpty()) {
        ValueWrites writes;
        // A default without data is Windows' own state: the value absent.
        for (const RegistryValue &v : default_values)
            writes.write({v.hive, v.path, v.name}, v.value.isValid() ? StoredValue::of(v.type, v.value) : StoredValue::absent());
        if (!writes.ok())
            return writes.restore_failure(QStringLiteral("Could not restore the defaults: "));
        return TweakResult(true, QStringLiteral("'") + meta.name + QStringLiteral("' restored to defaults."));
    }
    return TweakResult(false, QStringLiteral("No backup or default values available to restore."));
}
