#include "ui/pages/progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

ProgressDialog::ProgressDialog(QWidget *parent)
    : ThemedDialog(parent)
{
    setWindowTitle(QStringLiteral("Applying Optimizations"));
    setModal(false);
    setMinimumWidth(420);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(26, 22, 26, 22);
    layout->setSpacing(12);
    auto *title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("DialogTitle"));
    layout->addWidget(title);
    status = new QLabel(QStringLiteral("Preparing..."), this);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    layout->addWidget(status);

    bar = new QProgressBar(this);
    bar->setRange(0, 100);
    bar->setValue(0);
    // Text drawn across the bar vanishes where the accent chunk lies under it.
    bar->setTextVisible(false);
    bar->setFixedHeight(10);
    layout->addWidget(bar);

    auto *hint = new QLabel(QStringLiteral("Please wait \u2014 do not close the app."), this);
    hint->setObjectName(QStringLiteral("MutedLabel"));
    layout->addWidget(hint);
}

void ProgressDialog::update_progress(const QString &message, int current, int total)
{
    status->setText(message.isEmpty() ? QStringLiteral("Working...") : message);
    if (total > 0) {
        const double percent = std::trunc(static_cast<double>(current) / total * 100.0);
        bar->setValue(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
    }
    if (message.toLower().startsWith(QLatin1String("completed")))
        bar->setValue(100);
}
