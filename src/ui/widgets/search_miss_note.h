#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

/// Shown where the tweak cards would be when a search finds none: says what
/// was searched for and offers to clear it.
class SearchMissNote : public QFrame
{
    Q_OBJECT

public:
    explicit SearchMissNote(QWidget *parent = nullptr);

    /// Shows the note for needle, or hides it when needle is empty.
    void show_for(const QString &needle);
    QString text() const;
    QPushButton *clear_button() const { return m_clear; }

    /// "No tweak matches “needle”".
    static QString message(const QString &needle);

signals:
    void clear_requested();

private:
    QLabel *m_text = nullptr;
    QPushButton *m_clear = nullptr;
};
