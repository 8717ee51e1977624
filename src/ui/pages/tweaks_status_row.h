#pragma once

#include <QObject>

class BatchDetails;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

/// The row between the tweaks page's header and its cards: how many tweaks
/// are shown, how many are marked with a way to clear the marks, and the last
/// batch's strip, which takes the place of the count of tweaks shown while it
/// is up (the header says that number too), so that the row fits a narrow
/// window. Its widgets are the page's children, laid out in row(); what the
/// user does leaves as signals.
class TweaksStatusRow : public QObject
{
    Q_OBJECT

public:
    explicit TweaksStatusRow(QWidget *page);

    /// The row's layout, for the page to place.
    QHBoxLayout *row() const { return m_row; }
    BatchDetails *batch_details() const { return m_batch_details; }

    /// "12 tweaks shown".
    void set_shown_text(const QString &text);
    /// "N selected" with Clear, hidden when count is 0.
    void show_selection(int count);

signals:
    void clear_selection_requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QHBoxLayout *m_row = nullptr;
    QLabel *m_shown = nullptr;
    QLabel *m_selection = nullptr; // "N selected"
    QPushButton *m_clear = nullptr; // clears it
    BatchDetails *m_batch_details = nullptr; // each tweak's result after a batch
};
