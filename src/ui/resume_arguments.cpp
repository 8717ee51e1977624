#include "ui/resume_arguments.h"

#include <QCoreApplication>

namespace resume_arguments {

QStringList with_page(const QStringList &arguments, const QString &page)
{
    const QString option = QString::fromLatin1(Option);
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == option) {
            ++i; // and its value
            continue;
        }
        if (arguments.at(i).startsWith(option + QLatin1Char('=')))
            continue;
        out << arguments.at(i);
    }
    out << option << (page.isEmpty() ? QStringLiteral("dashboard") : page);
    return out;
}

QString page_of(const QStringList &arguments)
{
    const QString option = QString::fromLatin1(Option);
    QString page;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == option && i + 1 < arguments.size())
            page = arguments.at(i + 1);
        else if (argument.startsWith(option + QLatin1Char('=')))
            page = argument.mid(option.size() + 1);
    }
    return page.trimmed();
}

QStringList for_restart(const QString &page)
{
    const QStringList own = QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
    return with_page(own, page);
}

} // namespace resume_arguments
