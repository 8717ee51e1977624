#pragma once

#include <QObject>
#include <QString>

class QTimer;
class QWidget;
class TweaksPage;

/// Describes the visible widgets to an outside observer: with
/// $TOVIK_UI_PROBE set to a file path, a JSON list of every visible widget
/// (class, object name, text, state, screen rectangle) is rewritten there a few
/// times a second. The end-to-end test finds what to click with it and then
/// sends real input events; without the variable nothing runs.
class UiProbe : public QObject
{
    Q_OBJECT

public:
    static void install_if_requested(QObject *parent);

    explicit UiProbe(const QString &path, QObject *parent = nullptr);

    /// The JSON text for the widgets shown now.
    static QByteArray snapshot();

    // For the start-up report ($TOVIK_STARTUP_REPORT):
    /// Milliseconds on the monotonic clock (comparable between processes).
    static qint64 monotonic_ms();
    /// The widgets a user sees at once on the tweaks page: the window's own
    /// (side bar, chrome), the page's header and side bar, and the cards of
    /// its first screen.
    static int first_screen_widgets(QWidget *window, TweaksPage *tweaks);
    /// Writes the report whole or not at all.
    static bool write_report(const QString &path, const QByteArray &text);

private:
    void write();

    QString m_path;
    QByteArray m_last;
    QTimer *m_timer = nullptr;
};
