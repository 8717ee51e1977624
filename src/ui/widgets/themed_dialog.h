#pragma once

#include <QDialog>
#include <QPoint>

/// A frameless dialog drawn as a rounded card by the style sheet (the rule
/// for its object name, "ThemedDialog" unless the owner renames it), with the
/// window transparent outside the card so no square corners show. It can be
/// dragged by any free spot of the card.
class ThemedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ThemedDialog(QWidget *parent = nullptr);

    /// Centres the dialog on its parent's window (after its size is known).
    void centre_on_parent();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_drag;
};
