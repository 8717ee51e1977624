#pragma once

#include "ui/widgets/themed_dialog.h"

#include <QDialogButtonBox>

class QLabel;
class QScrollArea;

/// A message, warning or question drawn in the theme like the administrator
/// dialog: a rounded frameless card in the theme's colours, a painted glyph,
/// the title inside the card and the theme's own buttons (the accepting one
/// in the accent). The pages use the three static calls in place of the
/// platform's message boxes.
class ThemedMessageBox : public ThemedDialog
{
    Q_OBJECT

public:
    enum class Kind { Information, Warning, Question, Error };

    ThemedMessageBox(Kind kind, const QString &title, const QString &text, QDialogButtonBox::StandardButtons buttons,
                     QWidget *parent = nullptr, Qt::TextFormat format = Qt::PlainText);

    QString title() const;
    QString text() const;
    Kind kind() const { return m_kind; }
    QAbstractButton *button(QDialogButtonBox::StandardButton which) const;
    /// The button that closed the box, NoButton after Escape or the window's close.
    QDialogButtonBox::StandardButton clicked() const { return m_clicked; }

    /// Shows the box centred on parent's window and waits for the answer.
    QDialogButtonBox::StandardButton run();
    /// Sizes the box to its text: all of it, or most of the screen with the rest scrolled.
    void fit_text();

    static void inform(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format = Qt::PlainText);
    static void warn(QWidget *parent, const QString &title, const QString &text);
    static bool ask(QWidget *parent, const QString &title, const QString &text);
    /// A question whose Yes cannot be taken back (a delete): No is the default
    /// and has the focus, so Enter keeps things as they are.
    static bool ask_destructive(QWidget *parent, const QString &title, const QString &text);
    /// Makes which the default button (Enter) and gives it the focus.
    void set_default_button(QDialogButtonBox::StandardButton which);

private:
    Kind m_kind;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QScrollArea *m_scroll = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QDialogButtonBox::StandardButton m_clicked = QDialogButtonBox::NoButton;
};
