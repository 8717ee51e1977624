#pragma once

#include "core/presets/preset.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class PresetStore;
class QLabel;
class QListWidget;
class QPushButton;

/// The presets: built-in ones and the user's own. Saves the current
/// selection as a preset, loads one (load_requested), renames, deletes,
/// imports and exports files. A refused operation changes nothing and says
/// why under the list.
class PresetsDialog : public QDialog
{
    Q_OBJECT

public:
    PresetsDialog(PresetStore *store, QStringList selection, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QLabel *status() const { return m_status; }
    QLabel *description() const { return m_description; }
    /// The preset of the highlighted row, if any.
    std::optional<Preset> current() const;
    /// Highlights the row of that name; false when there is none.
    bool select(const QString &name);

public slots:
    void save_selection();
    void load_current();
    void rename_current();
    void delete_current();
    void import_file();
    void export_current();
    void refresh();

signals:
    /// The user loaded this preset: it becomes the selection.
    void load_requested(const Preset &preset);

protected:
    // The questions, replaceable so the actions can be driven without a user.
    virtual std::optional<QString> ask_text(const QString &title, const QString &label, const QString &initial);
    virtual QString ask_open_file();
    virtual QString ask_save_file(const QString &suggested);
    /// Asks before something that cannot be taken back; No is the default.
    virtual bool ask_confirm(const QString &title, const QString &text);

private:
    void show_status(const QString &text, bool failure);
    void update_buttons();

    PresetStore *m_store;
    QStringList m_selection;
    QList<Preset> m_presets;
    QListWidget *m_list = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_load = nullptr;
    QPushButton *m_rename = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_export = nullptr;
    QPushButton *m_import = nullptr;
};
