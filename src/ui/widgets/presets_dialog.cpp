#include "ui/widgets/presets_dialog.h"

#include "core/file_dialog_traces.h"
#include "core/i18n.h"
#include "core/presets/preset_store.h"
#include "ui/widgets/themed_message_box.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Files the user picks start in their Documents folder, not the program's.
QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

PresetsDialog::PresetsDialog(PresetStore *store, QStringList selection, QWidget *parent)
    : QDialog(parent), m_store(store), m_selection(std::move(selection))
{
    setObjectName(QStringLiteral("PresetsDialog"));
    setWindowTitle(i18n::t(QStringLiteral("presets")));
    setMinimumSize(520, 380);
    auto *layout = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("PresetList"));
    m_list->setAccessibleName(i18n::t(QStringLiteral("dlg_preset_list_name")));
    layout->addWidget(m_list, 1);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("PresetDescription"));
    m_description->setWordWrap(true);
    layout->addWidget(m_description);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("PresetStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto *buttons = new QGridLayout;
    const auto add = [this, buttons](const QString &text, int row, int column, void (PresetsDialog::*slot)()) {
        auto *button = new QPushButton(text, this);
        button->setAutoDefault(false); // Enter in the list loads, never deletes
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button, row, column);
        return button;
    };
    m_load = add(i18n::t(QStringLiteral("preset_load")), 0, 0, &PresetsDialog::load_current);
    m_save = add(i18n::t(QStringLiteral("preset_save")), 0, 1, &PresetsDialog::save_selection);
    m_rename = add(i18n::t(QStringLiteral("preset_rename")), 0, 2, &PresetsDialog::rename_current);
    m_delete = add(i18n::t(QStringLiteral("preset_delete")), 1, 0, &PresetsDialog::delete_current);
    m_import = add(i18n::t(QStringLiteral("preset_import")), 1, 1, &PresetsDialog::import_file);
    m_import->setObjectName(QStringLiteral("PresetImport"));
    m_export = add(i18n::t(QStringLiteral("export_ellipsis")), 1, 2, &PresetsDialog::export_current);
    layout->addLayout(buttons);
    auto *close = new QPushButton(i18n::t(QStringLiteral("close")), this);
    close->setObjectName(QStringLiteral("PresetClose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    m_load->setObjectName(QStringLiteral("PresetLoad"));
    m_save->setObjectName(QStringLiteral("PresetSave"));
    m_rename->setObjectName(QStringLiteral("PresetRename"));
    m_delete->setObjectName(QStringLiteral("PresetDelete"));
    m_export->setObjectName(QStringLiteral("PresetExport"));
    // The Tab order follows the grid row by row, then Close.
    QWidget::setTabOrder(m_list, m_load);
    QWidget::setTabOrder(m_load, m_save);
    QWidget::setTabOrder(m_save, m_rename);
    QWidget::setTabOrder(m_rename, m_delete);
    QWidget::setTabOrder(m_delete, m_import);
    QWidget::setTabOrder(m_import, m_export);
    QWidget::setTabOrder(m_export, close);

    connect(m_list, &QListWidget::currentRowChanged, this, &PresetsDialog::update_buttons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &PresetsDialog::load_current);
    refresh();
}

void PresetsDialog::refresh()
{
    const QString keep = current() ? current()->name : QString();
    QStringList problems;
    m_presets = m_store->all(&problems);
    m_list->clear();
    for (const Preset &preset : std::as_const(m_presets)) {
        auto *item = new QListWidgetItem(i18n::t(QStringLiteral("dlg_preset_row"))
                                             .arg(preset.name, preset.built_in ? i18n::t(QStringLiteral("preset_builtin")) : QString())
                                             .arg(preset.tweaks.size()),
                                         m_list);
        item->setToolTip(preset.description);
        item->setData(Qt::UserRole, preset.name);
    }
    if (!problems.isEmpty())
        show_status(i18n::t(QStringLiteral("dlg_preset_skipped")).arg(problems.join(QStringLiteral("; "))), true);
    if (keep.isEmpty() || !select(keep))
        m_list->setCurrentRow(m_presets.isEmpty() ? -1 : 0);
    update_buttons();
}

std::optional<Preset> PresetsDialog::current() const
{
    const int row = m_list ? m_list->currentRow() : -1;
    if (row < 0 || row >= m_presets.size())
        return std::nullopt;
    return m_presets.at(row);
}

bool PresetsDialog::select(const QString &name)
{
    for (int row = 0; row < m_presets.size(); ++row)
        if (m_presets.at(row).name.compare(name, Qt::CaseInsensitive) == 0) {
            m_list->setCurrentRow(row);
            return true;
        }
    return false;
}

void PresetsDialog::update_buttons()
{
    const std::optional<Preset> preset = current();
    m_description->setText(preset ? preset->description : QString());
    m_load->setEnabled(bool(preset));
    m_export->setEnabled(bool(preset));
    m_rename->setEnabled(preset && !preset->built_in);
    m_delete->setEnabled(preset && !preset->built_in);
    m_save->setEnabled(!m_selection.isEmpty());
    // A disabled button says why on hover.
    const QString why = !preset ? i18n::t(QStringLiteral("dlg_preset_none_chosen"))
                        : preset->built_in ? i18n::t(QStringLiteral("dlg_preset_fixed"))
                                           : QString();
    m_rename->setToolTip(why);
    m_delete->setToolTip(why);
    m_load->setToolTip(preset ? QString() : i18n::t(QStringLiteral("dlg_preset_none_chosen")));
    m_export->setToolTip(m_load->toolTip());
    m_save->setToolTip(m_selection.isEmpty() ? i18n::t(QStringLiteral("preset_select_first"))
                                             : i18n::t(QStringLiteral("dlg_preset_name_count")).arg(m_selection.size()));
}

void PresetsDialog::show_status(const QString &text, bool failure)
{
    m_status->setText(text);
    m_status->setStyleSheet(failure ? QStringLiteral("color: #F87171;") : QString());
}

void PresetsDialog::save_selection()
{
    if (m_selection.isEmpty())
        return show_status(i18n::t(QStringLiteral("preset_select_first")), true);
    const std::optional<QString> name = ask_text(i18n::t(QStringLiteral("preset_save_title")),
                                                 i18n::t(QStringLiteral("dlg_preset_name_count")).arg(m_selection.size()), QString());
    if (!name)
        return;
    Preset preset;
    preset.name = *name;
    preset.tweaks = m_selection;
    QString error;
    if (m_store->save(preset, false, &error).isEmpty())
        return show_status(i18n::t(QStringLiteral("dlg_preset_not_saved")).arg(error), true);
    refresh();
    select(name->trimmed());
    show_status(i18n::t(QStringLiteral("dlg_preset_saved")).arg(name->trimmed()).arg(m_selection.size()), false);
}

void PresetsDialog::load_current()
{
    if (const std::optional<Preset> preset = current()) {
        emit load_requested(*preset);
        accept();
    }
}

void PresetsDialog::rename_current()
{
    const std::optional<Preset> preset = current();
    if (!preset || preset->built_in)
        return;
    const std::optional<QString> name = ask_text(i18n::t(QStringLiteral("preset_rename_title")), i18n::t(QStringLiteral("preset_new_name")), preset->name);
    if (!name)
        return;
    QString error;
    if (!m_store->rename(preset->name, *name, &error))
        return show_status(i18n::t(QStringLiteral("dlg_preset_not_renamed")).arg(error), true);
    refresh();
    select(name->trimmed());
    show_status(i18n::t(QStringLiteral("dlg_preset_renamed")).arg(name->trimmed()), false);
}

void PresetsDialog::delete_current()
{
    const std::optional<Preset> preset = current();
    if (!preset || preset->built_in)
        return;
    if (!ask_confirm(i18n::t(QStringLiteral("preset_delete_title")), i18n::t(QStringLiteral("dlg_preset_delete_q")).arg(preset->name)))
        return;
    QString error;
    if (!m_store->remove(preset->name, &error))
        return show_status(i18n::t(QStringLiteral("dlg_preset_not_deleted")).arg(error), true);
    refresh();
    show_status(i18n::t(QStringLiteral("dlg_preset_deleted")).arg(preset->name), false);
}

void PresetsDialog::import_file()
{
    const QString path = ask_open_file();
    if (path.isEmpty())
        return;
    const PresetRead read = m_store->import_file(path);
    if (!read.ok())
        return show_status(i18n::t(QStringLiteral("dlg_preset_not_imported")).arg(read.error), true);
    refresh();
    select(read.preset.name);
    show_status(i18n::t(QStringLiteral("dlg_preset_imported")).arg(read.preset.name), false);
}

void PresetsDialog::export_current()
{
    const std::optional<Preset> preset = current();
    if (!preset)
        return;
    const QString path = ask_save_file(PresetStore::file_name_for(preset->name));
    if (path.isEmpty())
        return;
    QString error;
    if (!m_store->export_to(preset->name, path, &error))
        return show_status(i18n::t(QStringLiteral("dlg_preset_not_exported")).arg(error), true);
    show_status(i18n::t(QStringLiteral("dlg_preset_exported")).arg(preset->name, QDir::toNativeSeparators(path)), false);
}

std::optional<QString> PresetsDialog::ask_text(const QString &title, const QString &label, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(this, title, label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString PresetsDialog::ask_open_file()
{
    const FileDialogTraces traces;
    return QFileDialog::getOpenFileName(this, i18n::t(QStringLiteral("dlg_preset_import_title")), documents(),
                                        QStringLiteral("Presets (*.json);;All files (*)"));
}

QString PresetsDialog::ask_save_file(const QString &suggested)
{
    const FileDialogTraces traces;
    return QFileDialog::getSaveFileName(this, i18n::t(QStringLiteral("dlg_preset_export_title")),
                                        documents() + u'/' + suggested,
                                        QStringLiteral("Presets (*.json)"));
}

bool PresetsDialog::ask_confirm(const QString &title, const QString &text)
{
    return ThemedMessageBox::ask_destructive(this, title, text);
}
