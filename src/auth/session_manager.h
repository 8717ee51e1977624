#pragma once

#include "auth/user_record.h"

#include <QString>

/// Who is signed in, kept across runs in config/session.json below the program
/// root. The access token is never written. No operation fails towards the caller;
/// failures are logged on "Session".
class SessionManager
{
public:
    SessionManager();                             // config/session.json below the program root
    explicit SessionManager(const QString &path); // a session file elsewhere

    /// config/session.json below the current program root.
    static QString SESSION_PATH();

    /// Re-reads the file; a missing file or an empty "user" leaves the record as it is.
    void load();
    /// Makes user current (even when the write fails) and writes the file whole.
    void save(const UserPtr &user);
    /// Forgets the record and deletes the file.
    void clear();

    bool is_logged_in() const { return bool(m_user); }
    UserPtr user() const { return m_user; }
    void set_user(const UserPtr &user) { m_user = user; }

    QString path() const { return m_path; }

private:
    QString m_path;
    UserPtr m_user;
};
