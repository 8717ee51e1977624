#pragma once

#include <QWidget>

class GlassCard;
class QComboBox;
class QVBoxLayout;
class TweakEngine;

/// One tweak at a time, explained in full: a chooser of every registered
/// tweak and nine cards answering fixed questions from its metadata.
class InformationPage : public QWidget
{
    Q_OBJECT

public:
    explicit InformationPage(TweakEngine *engine, QWidget *parent = nullptr);

    TweakEngine *engine() const { return m_engine; }
    /// The chooser of every registered tweak.
    QComboBox *picker() const { return m_combo; }
    /// The column the cards of the shown tweak go into.
    QWidget *content() const { return m_content; }
    QVBoxLayout *content_layout() const { return m_content_layout; }

    /// Replaces the cards by those of the tweak; an unknown id leaves the area empty.
    void show_tweak(const QString &id);

private slots:
    void _on_select();

private:
    /// A card with a title and a wrapped body.
    GlassCard *section(const QString &title, const QString &body);

    TweakEngine *m_engine;
    QComboBox *m_combo = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_content_layout = nullptr;
};
