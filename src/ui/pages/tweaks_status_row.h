#pragma once

#include <QObject>

class BatchDetails;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

/// The row between the tweaks page's header and its cards: how many tweaks
/// are shown, how many are marked with a way to clear the marks, the last
/// batch's strip, and the boxes that hide preference-only tweaks and tweaks
/// with no effect here. Its widgets are the page's children, laid out in
/// row(); what the user does leaves as signals.
class TweaksStatusRow : public QObject
{
    Q_OBJECT

public:
    explicit TweaksStatusRow(QWidget *page);

    /// The row's layout, for the page to place.
    QHBoxLayout *row() const { return m_row; }
    BatchDetails *batch_details() const { return m_batch_details; }
    bool hides_preferences() const;
    bool hides_no_effect() const;

    /// "12 tweaks shown".
    void set_shown_text(const QString &text);
    /// "N selected" with Clear, hidden when count is 0.
    void show_selection(int count);

signals:
    /// A hide box changed: the grid must be laid out again.
    void filters_changed();
    void clear_selection_requested();

private:
    QHBoxLayout *m_row = nullptr;
    QLabel *m_shown = nullptr;
    QLabel *m_selection = nullptr;      // "N selected"
    QPushButton *m_clear = nullptr;     // clears it
    QCheckBox *m_hide_preferences = nullptr;
    QCheckBox *m_hide_no_effect = nullptr; // hides the tweaks Windows 10/11 ignores
    BatchDetails *m_batch_details = nullptr; // each tweak's result after a batch
};
