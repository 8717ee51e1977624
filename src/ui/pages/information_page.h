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

    TweakEngine *engine;
    QComboBox *combo = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *content_layout = nullptr;

    /// Replaces the cards by those of the tweak; an unknown id leaves the area empty.
    void _show_tweak(const QString &id);
    /// A card with a title and a wrapped body.
    GlassCard *section(const QString &title, const QString &body);

private slots:
    void _on_select();
};
