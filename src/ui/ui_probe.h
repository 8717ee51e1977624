#pragma once

#include <QObject>
#include <QString>

class QTimer;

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

private:
    void write();

    QString m_path;
    QByteArray m_last;
    QTimer *m_timer = nullptr;
};
