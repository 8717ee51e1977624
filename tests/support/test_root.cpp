#include "support/test_root.h"

#include "core/logger.h"
#include "platform/program_root.h"

#include <QDir>

TestRoot::TestRoot(bool elevated)
    : m_elevated(elevated)
{
    if (m_elevated)
        qputenv("TOVIK_SIM_ELEVATED", "1");
    m_previousSimDir = qgetenv("TOVIK_SIM_DIR");
    platform::set_program_root(m_dir.path());
    qputenv("TOVIK_SIM_DIR", QDir(m_dir.path()).filePath(QStringLiteral("sim")).toUtf8());
    reset_logging();
}

TestRoot::~TestRoot()
{
    reset_logging();
    if (m_elevated)
        qunsetenv("TOVIK_SIM_ELEVATED");
    platform::set_program_root(QString());
    if (m_previousSimDir.isEmpty())
        qunsetenv("TOVIK_SIM_DIR");
    else
        qputenv("TOVIK_SIM_DIR", m_previousSimDir);
}

QString TestRoot::file(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

QString TestRoot::sim_dir() const
{
    return file(QStringLiteral("sim"));
}

QString TestRoot::program_dir()
{
    return qEnvironmentVariable("TOVIK_PROGRAM_DIR");
}

QString TestRoot::source_dir()
{
    return qEnvironmentVariable("TOVIK_SOURCE_DIR");
}
