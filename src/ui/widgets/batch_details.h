#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// The end of a batch in detail: one result line per tweak, under a heading
/// with the counts. Hidden until a batch ends; "Hide" puts it away again.
class BatchDetails : public QFrame
{
    Q_OBJECT

public:
    explicit BatchDetails(QWidget *parent = nullptr);

    /// Shows the lines (one per tweak, in batch order) and the counts.
    void show_results(const QStringList &lines, int applied, int failed);

    QStringList lines() const;
    QLabel *heading() const { return m_heading; }
    QPushButton *hide_button() const { return m_hide; }

private:
    QLabel *m_heading = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_hide = nullptr;
};
