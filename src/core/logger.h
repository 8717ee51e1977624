#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <initializer_list>
#include <string>
#include <type_traits>

namespace logger_detail {

// Text arguments (literals, char pointers, std::string) become QString; the rest QVariant.
template<typename T>
QVariant to_arg(const T &value)
{
    if constexpr (std::is_convertible_v<const T &, const char *>)
        return QString::fromUtf8(static_cast<const char *>(value));
    else if constexpr (std::is_same_v<T, std::string>)
        return QString::fromStdString(value);
    else
        return QVariant::fromValue(value);
}

} // namespace logger_detail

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
    void debug(const char *format, const Args &...args) const { write(LogLevel::Debug, format, {logger_detail::to_arg(args)...}); }
    template<typename... Args>
    void info(const char *format, const Args &...args) const { write(LogLevel::Info, format, {logger_detail::to_arg(args)...}); }
    template<typename... Args>
    void warning(const char *format, const Args &...args) const { write(LogLevel::Warning, format, {logger_detail::to_arg(args)...}); }
    template<typename... Args>
    void error(const char *format, const Args &...args) const { write(LogLevel::Error, format, {logger_detail::to_arg(args)...}); }
    template<typename... Args>
    void critical(const char *format, const Args &...args) const { write(LogLevel::Critical, format, {logger_detail::to_arg(args)...}); }

    /// An ERROR record followed by a failure's trace on the next lines.
    template<typename... Args>
    void exception(const QString &trace, const char *format, const Args &...args) const
    {
        log(LogLevel::Error, format_message(format, {logger_detail::to_arg(args)...}), trace);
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

/// Whether records also go to standard output (on by default). The
/// command-line tool turns it off: its standard output is its answer.
void set_console_logging(bool enabled);

/// Deletes every *.log file in the log folder that can be deleted; answers how many.
int clear_logs();

/// The current run's log file.
QString get_log_path();
QString log_dir();
