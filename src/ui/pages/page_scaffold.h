#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

/// The frame most pages share: a column with 28/24 px margins and 16 px
/// spacing holding the title ("SectionTitle"), the subtitle ("SectionSubtitle")
/// and a frameless, transparent scroll area that fills the rest. Answers the
/// scroll area's content column (object name contentName, transparent).
QVBoxLayout *build_page_scaffold(QWidget *page, const QString &title, const QString &subtitle,
                                 const QString &contentName, int spacing);
