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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_root = nullptr;
    const ThemeManager *m_theme = nullptr;
};
