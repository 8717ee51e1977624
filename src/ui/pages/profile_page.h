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

    const QStringList &history() const { return _history; }
    /// Shows the journal's runs as the recent actions.
    void set_journal(const ChangeJournal *journal);

    SessionManager *session = nullptr;
    AvatarLabel *big_avatar = nullptr;
    QLabel *name_lbl = nullptr;
    QLabel *handle_lbl = nullptr;
    QLabel *provider_lbl = nullptr;
    QLabel *stats_lbl = nullptr;
    QLabel *hist_lbl = nullptr;
    QLabel *detail_lbl = nullptr;

private:
    void _show_recent();

    QStringList _history;
    const ChangeJournal *m_journal = nullptr;
};
