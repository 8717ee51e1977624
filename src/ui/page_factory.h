#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ConfigManager;
class SessionManager;
class SystemInfo;
class ThemeManager;
class TweakEngine;
class QWidget;

/// Makes the window's pages by id. What a page asks of the window leaves the
/// factory as one of its signals, so that the pages know nothing of the window.
class PageFactory : public QObject
{
    Q_OBJECT

public:
    /// What the pages are made over; all outlive the factory's pages.
    struct Parts
    {
        TweakEngine *engine = nullptr;
        ConfigManager *config = nullptr;
        SessionManager *session = nullptr;
        SystemInfo *system_info = nullptr;
        ThemeManager *theme = nullptr;
    };

    explicit PageFactory(const Parts &parts, QObject *parent = nullptr);

    /// The page ids, in stack order.
    static const QStringList &page_ids();
    /// A new page (without a parent) for the id; nullptr for an unknown id.
    QWidget *make(const QString &id);

signals:
    void notify(const QString &message, const QString &level);
    void notify_action(const QString &message, const QString &level, const QString &action_text,
                       const std::function<void()> &action);
    /// A page asks for another page to be shown.
    void page_wanted(const QString &id);
    void theme_changed(const QString &theme_id, const QString &accent);
    /// Settings the style sheet and the chrome read have changed.
    void look_changed();
    void signed_out();
    /// Another language was chosen in Settings: it shows after a restart.
    void language_chosen();
    /// A page asks for the program to start again (as it is), on that page.
    void restart_wanted(const QString &page_id);
    void drift_checked(int count);
    /// The machine was changed outside the tweaks page (an undo, say).
    void machine_changed();
    /// A batch's summary line for the profile's history.
    void batch_summary(const QString &line);
    /// A page asks for the program to start again with Administrator rights, on that page.
    void restart_elevated(const QString &page_id);

private:
    Parts m_parts;
};
