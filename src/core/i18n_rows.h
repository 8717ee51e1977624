#pragma once

#include <QList>

// The rows of the translation table, kept in more than one file.
namespace i18n::detail {

constexpr int LanguageCount = 6;

struct Row
{
    const char *key;
    const char *text[LanguageCount]; // en, de, ru, es, fr, nl
};

/// The main window's own texts: its pages, buttons, states and messages
/// (i18n_window_strings.cpp).
const QList<Row> &window_rows();

/// The texts of the pages besides the tweaks page and History, and of the
/// window's chrome (i18n_page_strings.cpp).
const QList<Row> &page_rows();

/// The tweaks page's and its cards' own texts (i18n_tweaks_strings.cpp).
const QList<Row> &tweaks_rows();

/// History, the plan preview and its export, presets and message boxes
/// (i18n_dialog_strings.cpp).
const QList<Row> &dialog_rows();

/// How many rows all the tables hold together.
qsizetype row_count();

} // namespace i18n::detail
