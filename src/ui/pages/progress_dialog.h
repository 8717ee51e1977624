#pragma once

#include "ui/widgets/themed_dialog.h"

class QLabel;
class QProgressBar;

/// The non-modal dialog that follows an apply batch's progress reports.
class ProgressDialog : public ThemedDialog
{
    Q_OBJECT

public:
    explicit ProgressDialog(QWidget *parent = nullptr);

    QLabel *status = nullptr;
    QProgressBar *bar = nullptr;

public slots:
    void update_progress(const QString &message, int current, int total);
};
