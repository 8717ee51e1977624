#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

/// A named logger. Every record goes to the console (INFO and up) and to the
/// day's log file (DEBUG and up) as one line:
///   "YYYY-MM-DD HH:MM:SS | LEVEL    | name | message"
/// Messages take %-style placeholders (%s, %d, %i, %r, %.Nf), filled in order.
/// Safe to use from any thread.
class Logger
{
public:
    explicit Logger(const QString &name);

    const QString &name() const { return m_name; }

    template<typename... Args>
    void debug(const char *format, const Args &...args) const { write(LogLevel::Debug, format, {QVariant::fromValue(args)...}); }
    template<typename... Args>
    void info(const char *format, const Args &...args) const { write(LogLevel::Info, format, {QVariant::fromValue(args)...}); }
    template<typename... Args>
    void warning(const char *format, const Args &...args) const { write(LogLevel::Warning, format, {QVariant::fromValue(args)...}); }
    template<typename... Args>
    void error(const char *format, const Args &...args) const { write(LogLevel::Error, format, {QVariant::fromValue(args)...}); }
    template<typename... Args>
    void critical(const char *format, const Args &...args) const { write(LogLevel::Critical, format, {QVariant::fromValue(args)...}); }

    /// An ERROR record followed by a failure's trace on the next lines.
    template<typename... Args>
    void exception(const QString &trace, const char *format, const Args &...args) const
    {
        log(LogLevel::Error, format_message(format, {QVariant::fromValue(args)...}), trace);
    }

    void log(LogLevel level, const QString &message, const QString &trace = {}) const;

    /// Fills %-placeholders from args; exposed for tests.
    static QString format_message(const char *format, const QVariantList &args);

private:
    void write(LogLevel level, const char *format, std::initializer_list<QVariant> args) const
    {
        log(level, format_message(format, QVariantList(args)));
    }

    QString m_name;
};

/// The process-wide logger of that name (one instance per name).
Logger &get_logger(const QString &name = QStringLiteral("ZedodiVodorurov"));

/// Creates logs/ below the program root and opens the day's file. Called once at
/// start; later calls do nothing. Answers false with the reason when the folder
/// or the file cannot be made.
bool initialize_logging(QString *error = nullptr);

/// Closes the log file so that the next record re-opens it below the current
/// program root (tests use a fresh root each).
void reset_logging();

/// Deletes every *.log file in the log folder that can be deleted; answers how many.
int clear_logs();

/// The current run's log file.
QString get_log_path();
QString log_dir();
