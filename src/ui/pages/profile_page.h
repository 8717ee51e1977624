#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class AvatarLabel;
class ChangeJournal;
class QLabel;
class SessionManager;

/// Who is signed in, and what this run of the program has done (kept in
/// memory only, newest first, at most 30 lines). With a change journal the
/// recent actions are the journal's newest runs, across program starts.
class ProfilePage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxHistory = 30;

    explicit ProfilePage(SessionManager *session = nullptr, QWidget *parent = nullptr);

    /// Re-reads the session's user into the identity card.
    void refresh();
    /// Records one activity line, stamped with the local time.
    Q_INVOKABLE void add_history(const QString &line);

    /// The lines recorded for whoever is signed in now (none of an earlier user's).
    const QStringList &history() const { return m_history; }
    /// Shows the journal's runs of whoever is signed in as the recent actions.
    void set_journal(const ChangeJournal *journal);
    /// Who the runs and lines are recorded for: the display name (else the
    /// user name) of the session's user, "guest" without one.
    QString who() const;

    AvatarLabel *avatar() const { return m_avatar; }
    QLabel *name_label() const { return m_name; }
    QLabel *handle_label() const { return m_handle; }
    QLabel *provider_label() const { return m_provider; }
    QLabel *stats_label() const { return m_stats; }
    QLabel *history_label() const { return m_recent; }
    QLabel *details_label() const { return m_details; }

private:
    void _show_recent();
    /// Forgets the lines of a user who is no longer the one signed in.
    void follow_user();

    SessionManager *m_session = nullptr;
    AvatarLabel *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_handle = nullptr;
    QLabel *m_provider = nullptr;
    QLabel *m_stats = nullptr;
    QLabel *m_recent = nullptr;
    QLabel *m_details = nullptr;
    QStringList m_history;
    QString m_history_of = QStringLiteral("guest"); // whose lines m_history holds
    const ChangeJournal *m_journal = nullptr;
};
