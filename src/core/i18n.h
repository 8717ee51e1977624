#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantHash>

/// The interface texts in six languages, looked up by key.
namespace i18n {

/// Language codes in the order pages list them.
extern const QStringList SUPPORTED;
/// Code -> the language's own name.
extern const QHash<QString, QString> LANG_NAMES;
/// Code -> (key -> text). Every language holds every key.
extern const QHash<QString, QHash<QString, QString>> STRINGS;

/// Selects the first supported language the code names ("de", "DE", " de-AT ");
/// anything else, empty included, selects "en". Interface thread only.
void set_language(const QString &code = QString());
QString get_language();

/// The key's text in the current language, else in English, else the key itself.
QString t(const QString &key);
/// Likewise with each {name} replaced by the value of that name ("{{" and "}}"
/// stand for single braces). When a placeholder has no value or a brace is
/// unbalanced the text comes back unreplaced; unused values are ignored.
QString t(const QString &key, const QVariantHash &values);

} // namespace i18n
