#pragma once

#include <QJsonObject>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QProcess;

/// Drives a running program from outside: reads the widget list its UI probe
/// writes ($TOVIK_UI_PROBE) and sends real input events with xdotool. Used by
/// the end-to-end tests, on Linux and under Wine alike.
class ProbeDriver
{
public:
    using Widget = QJsonObject;
    using Match = std::function<bool(const Widget &)>;

    static Match by_text(const QString &text, const QString &cls = {});
    static Match text_contains(const QString &part);
    static Match by_class(const QString &cls);
    static Match by_name(const QString &name);
    static Match by_tooltip(const QString &tip);

    /// probe: the file the program writes; program: stops the waits when it ends.
    ProbeDriver(QString probe, const QProcess *program);

    QList<Widget> widgets() const;
    /// Waits for a visible widget that matches; false when it did not come.
    bool wait_for(const Match &match, int timeoutMs, Widget *found = nullptr) const;
    bool wait_gone(const Match &match, int timeoutMs) const;
    /// A real click in the middle of the widget.
    void click(const Widget &w) const;
    /// Waits for the widget, then clicks it once it shows and holds still;
    /// false when it did not come.
    bool click_match(const Match &match, int timeoutMs) const;
    /// The same for the widget that matches inside the tweak card titled title.
    bool click_in_card(const QString &title, const Match &match, int timeoutMs) const;

    static QRect place(const Widget &w);

private:
    using Finder = std::function<std::optional<Widget>(const QList<Widget> &)>;
    bool click_found(const Finder &find, int timeoutMs) const;

    QString m_probe;
    const QProcess *m_program;
};
