#pragma once

#include <QObject>

class QWidget;
class ThemeManager;

/// Keeps the labels below a root readable after the pass at a theme change:
/// a label whose owner gives it a new sheet later (a state text, a fact that
/// arrives) is mended for the current theme as soon as the sheet changes.
class ContrastWatch : public QObject
{
    Q_OBJECT

public:
    /// The theme must outlive the watch; the watch lives as long as its parent.
    ContrastWatch(QWidget *root, const ThemeManager *theme, QObject *parent = nullptr);

    /// While paused (a whole new sheet is being set, and a pass over every
    /// label follows it), restyled labels are left to that pass.
    void set_paused(bool paused) { m_paused = paused; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_root = nullptr;
    const ThemeManager *m_theme = nullptr;
    bool m_paused = false;
};
