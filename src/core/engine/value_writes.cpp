#include "core/engine/value_writes.h"

#include "core/tweaks/service_tweak.h"
#include "platform/registry_names.h"

namespace {

StoredValue stored(const std::optional<platform::RegistryData> &data)
{
    return data ? StoredValue::of(data->type, data->data) : StoredValue::absent();
}

} // namespace

StoredValue ValueWrites::read(const ValueKey &key)
{
    if (key.hive == ServiceHive) {
        const QString start = ServiceTweak::current_start(key.path);
        return start.isEmpty() ? StoredValue::absent() : StoredValue::of(platform::RegSz, start);
    }
    return stored(platform::registry().read(platform::canonical_hive(key.hive), key.path, key.name));
}

CheckedWrite ValueWrites::write_one(const ValueKey &key, const StoredValue &value)
{
    if (key.hive != ServiceHive)
        return write_registry_checked(key.hive, key.path, key.name,
                                      value.present ? std::optional<platform::RegistryData>({value.type, value.data})
                                                    : std::nullopt);
    CheckedWrite result;
    if (!value.present) {
        result.error = QStringLiteral("the service's start type was not known");
        return result;
    }
    const auto [accepted, answer] = ServiceTweak::set_start(key.path, value.data.toString());
    const StoredValue now = read(key);
    if (now.present)
        result.read_back = platform::RegistryData{now.type, now.data};
    result.ok = accepted && now.same_as(value);
    if (!accepted)
        result.error = answer;
    else if (!result.ok)
        result.error = QStringLiteral("Windows did not keep the start type");
    return result;
}

CheckedWrite ValueWrites::write(const ValueKey &key, const StoredValue &value)
{
    CheckedWrite written = write_one(key, value);
    if (!written.ok)
        fail(key.text(), key.text() + QStringLiteral(": ") + written.error);
    return written;
}

void ValueWrites::fail(const QString &key, const QString &why)
{
    m_failed.append(key);
    m_reasons.append(why);
}

TweakResult ValueWrites::apply_failure(RawValues original) const
{
    return TweakResult(false, QStringLiteral("Failed to write: ") + m_failed.join(QStringLiteral(", ")),
                       m_reasons.join(u'\n'), false, std::move(original));
}

TweakResult ValueWrites::restore_failure(const QString &title) const
{
    return TweakResult(false, title + key_list(m_failed), m_reasons.join(u'\n'));
}

QString ValueWrites::key_list(const QStringList &keys)
{
    QStringList quoted;
    for (QString key : keys)
        quoted.append(u'\'' + key.replace(u'\\', QStringLiteral("\\\\")) + u'\'');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}
