#pragma once

#include <QString>
#include <QTemporaryDir>

/// A fresh program root and simulated machine for one test: settings, logs,
/// backups and the simulated registry all live in a temporary folder that is
/// removed afterwards.
class TestRoot
{
public:
    /// elevated: every process of the simulated machine runs as Administrator
    /// (so that no administrator dialog opens while a window is built).
    explicit TestRoot(bool elevated = false);
    ~TestRoot();

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const;
    QString sim_dir() const;

    /// The build's program folder (bin/), where the simulated tools live.
    static QString program_dir();
    /// The source tree (for fixtures).
    static QString source_dir();

private:
    QTemporaryDir m_dir;
    QByteArray m_previousSimDir;
    bool m_elevated = false;
};
