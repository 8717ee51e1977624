#include "ui/pages/profile_page.h"

#include "auth/session_manager.h"
#include "core/admin.h"
#include "core/i18n.h"
#include "core/ignore_failure.h"
#include "core/system/system_info.h"
#include "core/journal/change_journal.h"
#include "ui/pages/page_scaffold.h"
#include "ui/widgets/avatar_label.h"
#include "ui/widgets/glass_card.h"
#include "ui/widgets/wrap_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTime>
#include <QVBoxLayout>

namespace {

QLabel *named(const QString &text, const QString &objectName, QWidget *parent, bool wrap = false)
{
    auto *label = new WrapLabel(text, parent); // keeps its sizes across a restyle
    label->setTextFormat(Qt::PlainText); // user names and history are outside text
    label->setObjectName(objectName);
    label->setWordWrap(wrap);
    return label;
}

// "discord" -> "Discord", "local sign-in" -> "Local Sign-In".
QString titleCase(const QString &text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar &ch : out) {
        if (ch.isLetter()) {
            if (start)
                ch = ch.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    return out;
}

// The Windows the dashboard shows too; off Windows marked as the simulated one.
QString platformText()
{
    SystemInfo info;
    info.refresh_os();
    const QString name = info.windows_version.isEmpty() ? QStringLiteral("Windows") : info.windows_version;
    return info.simulated() ? name + i18n::t(QStringLiteral("prof_simulated")) : name;
}

} // namespace

ProfilePage::ProfilePage(SessionManager *sessionManager, QWidget *parent)
    : QWidget(parent), m_session(sessionManager)
{
    QVBoxLayout *column = build_page_scaffold(this, i18n::t(QStringLiteral("profile")),
                                              i18n::t(QStringLiteral("prof_sub")),
                                              QStringLiteral("ProfileContent"), 14);
    QWidget *content = column->parentWidget();

    auto *identity = new GlassCard(content);
    auto *identityRow = new QHBoxLayout;
    m_avatar = new AvatarLabel(72, identity);
    identityRow->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    m_name = named(i18n::t(QStringLiteral("guest")), QStringLiteral("SectionTitle"), identity);
    m_handle = named(i18n::t(QStringLiteral("not_signed_in")), QStringLiteral("MutedLabel"), identity);
    m_provider = named(QString(), QStringLiteral("SectionSubtitle"), identity);
    names->addWidget(m_name);
    names->addWidget(m_handle);
    names->addWidget(m_provider);
    identityRow->addLayout(names, 1);
    identity->add_layout(identityRow);
    column->addWidget(identity);

    auto *activity = new GlassCard(content);
    activity->add_widget(named(i18n::t(QStringLiteral("prof_activity")), QStringLiteral("CardTitle"), activity));
    m_stats = named(i18n::t(QStringLiteral("prof_no_actions")), QStringLiteral("SectionSubtitle"),
                      activity, true);
    activity->add_widget(m_stats);
    column->addWidget(activity);

    auto *recent = new GlassCard(content);
    recent->add_widget(named(i18n::t(QStringLiteral("prof_recent")), QStringLiteral("CardTitle"), recent));
    m_recent = named(QStringLiteral("—"), QStringLiteral("MutedLabel"), recent, true);
    recent->add_widget(m_recent);
    column->addWidget(recent);

    auto *details = new GlassCard(content);
    details->add_widget(named(i18n::t(QStringLiteral("prof_session")), QStringLiteral("CardTitle"), details));
    m_details = named(QStringLiteral("—"), QStringLiteral("MutedLabel"), details, true);
    details->add_widget(m_details);
    column->addWidget(details);
    column->addStretch(1);

    refresh();
}

void ProfilePage::set_journal(const ChangeJournal *journal)
{
    m_journal = journal;
    _show_recent();
}

QString ProfilePage::who() const
{
    const UserPtr user = m_session ? m_session->user() : UserPtr();
    if (!user)
        return QStringLiteral("guest");
    const QString name = user->display_name();
    return name.isEmpty() ? (user->username.isEmpty() ? QStringLiteral("guest") : user->username) : name;
}

void ProfilePage::follow_user()
{
    const QString now = who();
    if (now == m_history_of)
        return;
    m_history.clear();
    m_history_of = now;
    m_stats->setText(i18n::t(QStringLiteral("prof_no_actions")));
    m_details->setText(QStringLiteral("—"));
}

void ProfilePage::_show_recent()
{
    follow_user();
    QStringList lines;
    if (m_journal && m_journal->is_open()) {
        const QString mine = who();
        for (const JournalRun &run : m_journal->runs()) {
            if (run.who != mine)
                continue;
            if (lines.size() == 10)
                break;
            lines.append(i18n::t(QStringLiteral("prof_run_line"))
                             .arg(run.started.toString(QStringLiteral("yyyy-MM-dd HH:mm")), run_kind_text(run.kind))
                             .arg(run.tweak_ids.size())
                             .arg(run.unfinished ? i18n::t(QStringLiteral("unfinished")) : run.outcome));
        }
    } else {
        lines = m_history;
    }
    m_recent->setText(lines.isEmpty() ? QStringLiteral("—") : lines.join(QLatin1Char('\n')));
}

void ProfilePage::refresh()
{
    _show_recent();
    const UserPtr user = m_session ? m_session->user() : UserPtr();
    if (!user) {
        m_name->setText(i18n::t(QStringLiteral("guest")));
        m_handle->setText(i18n::t(QStringLiteral("not_signed_in")));
        m_provider->setText(i18n::t(QStringLiteral("prof_sign_in_hint")));
        m_avatar->set_letter(QStringLiteral("?"));
        return;
    }
    QString name = user->display_name();
    if (name.isEmpty())
        name = user->username;
    m_name->setText(name);
    m_handle->setText(user->username.isEmpty() ? QString() : QStringLiteral("@") + user->username);
    const QString provider = user->provider.isEmpty() ? QStringLiteral("discord") : user->provider;
    m_provider->setText(i18n::t(QStringLiteral("prof_signed_with")) + titleCase(provider));

    QString address;
    ignore_failure("a record whose picture address cannot be made shows its initial",
                   [&] { address = user->avatar_url().value_or(QString()); });
    m_avatar->load_url(address, AvatarLabel::initial_of(name));
}

void ProfilePage::add_history(const QString &line)
{
    follow_user();
    m_history.prepend(QStringLiteral("[%1] %2").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), line));
    while (m_history.size() > MaxHistory)
        m_history.removeLast();
    _show_recent();

    ignore_failure("the session card is only a summary; the line is recorded", [&] {
        const bool signedIn = m_session && m_session->user();
        const QStringList details = {
            signedIn ? i18n::t(QStringLiteral("prof_signed_yes")) : i18n::t(QStringLiteral("prof_signed_no")),
            admin::is_admin() ? i18n::t(QStringLiteral("prof_priv_admin")) : i18n::t(QStringLiteral("prof_priv_user")),
            i18n::t(QStringLiteral("prof_platform")) + platformText(),
            i18n::t(QStringLiteral("prof_actions")).arg(m_history.size()),
        };
        m_details->setText(details.join(QLatin1Char('\n')));
    });
    m_stats->setText(i18n::t(QStringLiteral("prof_actions_recorded")).arg(m_history.size()));
}
