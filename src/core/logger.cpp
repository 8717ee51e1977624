#include "core/logger.h"

#include "platform/data_folders.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const char *levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Error: return "ERROR";
    case LogLevel::Critical: return "CRITICAL";
    }
    return "INFO";
}

// One record is one line: control characters in a name or message (a newline
// in a provider's error text, say) are written as escapes, so outside text can
// never forge a record.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == 0x85)
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// A trace keeps its lines, but none of them may begin like a record (with a
// date), so only real records start with one.
QString guarded_trace(const QString &trace)
{
    static const QRegularExpression recordStart(QStringLiteral("^\\s*\\d{4}-\\d{2}-\\d{2}"));
    QStringList lines = trace.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        for (QChar &c : line) {
            if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7f)
                c = QLatin1Char(' ');
        }
        if (recordStart.match(line).hasMatch())
            line.prepend(QLatin1String("  "));
    }
    return lines.join(QLatin1Char('\n'));
}

// The two outputs every logger writes to; one lock keeps each record whole.
class LogSink
{
public:
    static LogSink &instance()
    {
        static LogSink sink;
        return sink;
    }

    bool open(QString *error)
    {
        QMutexLocker lock(&m_mutex);
        return openLocked(error);
    }

    void reset()
    {
        QMutexLocker lock(&m_mutex);
        m_file.reset();
        m_path.clear();
    }

    QString path()
    {
        QMutexLocker lock(&m_mutex);
        if (m_path.isEmpty())
            openLocked(nullptr);
        return m_path;
    }

    // Off Windows an open file can be deleted; the next record then re-creates
    // it (not at once, or a second clear would count a file nobody wrote).
    void closeIfRemoved()
    {
        QMutexLocker lock(&m_mutex);
        if (m_file && !QFile::exists(m_path))
            m_file.reset();
    }

    QString directory() const
    {
        return QDir(platform::user_data_dir()).filePath(QStringLiteral("logs"));
    }

    void set_console(bool enabled)
    {
        QMutexLocker lock(&m_mutex);
        m_console = enabled;
    }

    void write(LogLevel level, const QString &name, const QString &message, const QString &trace)
    {
        QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        line += QStringLiteral(" | ") + QString::fromLatin1(levelName(level)).leftJustified(8, QLatin1Char(' '));
        line += QStringLiteral(" | ") + escaped(name) + QStringLiteral(" | ") + escaped(message);
        if (!trace.isEmpty())
            line += QLatin1Char('\n') + guarded_trace(trace);
        line += QLatin1Char('\n');
        const QByteArray bytes = line.toUtf8();

        QMutexLocker lock(&m_mutex);
        if (level >= LogLevel::Info && m_console) {
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
            std::fflush(stdout);
        }
        if (!m_file)
            openLocked(nullptr);
        if (m_file) {
            m_file->write(bytes);
            m_file->flush();
            if (m_file->size() > MaxFileBytes)
                rotateLocked();
        }
    }

    // A file grows to MaxFileBytes; then it becomes "<name>.1.log" (the older
    // ones move up, the oldest beyond KeptRotations goes) and a new one starts.
    static constexpr qint64 MaxFileBytes = 2 * 1024 * 1024;
    static constexpr int KeptRotations = 3;
    // Days' files beyond these many (newest kept) go when a log is opened.
    static constexpr int KeptDays = 14;

private:
    static QString rotated(const QString &path, int n)
    {
        QString name = path;
        name.chop(4); // ".log"
        return name + QStringLiteral(".%1.log").arg(n);
    }

    void rotateLocked()
    {
        m_file.reset();
        QFile::remove(rotated(m_path, KeptRotations));
        for (int n = KeptRotations - 1; n >= 1; --n)
            QFile::rename(rotated(m_path, n), rotated(m_path, n + 1));
        // Another process may still write the file (it keeps its handle); a
        // file that cannot be moved now is moved by a later write.
        QFile::rename(m_path, rotated(m_path, 1));
        openLocked(nullptr);
    }

    static void removeOldDays(const QString &dir)
    {
        static const QRegularExpression dayFile(QStringLiteral("^toviks_optimizer_(\\d{8})(\\.\\d+)?\\.log$"));
        QStringList days;
        const QStringList names = QDir(dir).entryList({QStringLiteral("toviks_optimizer_*.log")}, QDir::Files);
        for (const QString &name : names)
            if (const QRegularExpressionMatch m = dayFile.match(name); m.hasMatch() && !days.contains(m.captured(1)))
                days << m.captured(1);
        std::sort(days.begin(), days.end(), std::greater<QString>());
        for (qsizetype i = KeptDays; i < days.size(); ++i)
            for (const QString &name : names)
                if (name.startsWith(QStringLiteral("toviks_optimizer_") + days.at(i)))
                    QFile::remove(QDir(dir).filePath(name));
    }

    bool openLocked(QString *error)
    {
        if (m_file)
            return true;
        const QString dir = directory();
        if (!QDir().mkpath(dir)) {
            if (error)
                *error = QStringLiteral("Cannot create the log folder %1").arg(dir);
            return false;
        }
        if (m_path.isEmpty()) {
            m_path = QDir(dir).filePath(QStringLiteral("toviks_optimizer_%1.log")
                                            .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
            removeOldDays(dir);
        }
        auto file = std::make_unique<QFile>(m_path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
            if (error)
                *error = QStringLiteral("Cannot open the log file %1: %2").arg(m_path, file->errorString());
            return false;
        }
        m_file = std::move(file);
        return true;
    }

    QMutex m_mutex;
    std::unique_ptr<QFile> m_file;
    QString m_path;
    bool m_console = true;
};

// Qt's own messages (qWarning and the qt.* categories) land in the same log.
void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogLevel level = LogLevel::Info;
    switch (type) {
    case QtDebugMsg: level = LogLevel::Debug; break;
    case QtInfoMsg: level = LogLevel::Info; break;
    case QtWarningMsg: level = LogLevel::Warning; break;
    case QtCriticalMsg: level = LogLevel::Error; break;
    case QtFatalMsg: level = LogLevel::Critical; break;
    }
    const QString name = context.category && qstrcmp(context.category, "default") != 0
                             ? QString::fromUtf8(context.category)
                             : QStringLiteral("Qt");
    LogSink::instance().write(level, name, message, {});
}

QString argText(const QVariant &value, const QString &conversion)
{
    if (conversion.endsWith(QLatin1Char('f'))) {
        int precision = 6;
        const int dot = conversion.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            precision = conversion.mid(dot + 1, conversion.size() - dot - 2).toInt();
        return QString::number(value.toDouble(), 'f', precision);
    }
    if (conversion.endsWith(QLatin1Char('d')) || conversion.endsWith(QLatin1Char('i')))
        return QString::number(value.toLongLong());
    if (value.typeId() == QMetaType::QStringList)
        return QLatin1Char('[') + value.toStringList().join(QStringLiteral(", ")) + QLatin1Char(']');
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.isNull())
        return QStringLiteral("None");
    return value.toString();
}

} // namespace

Logger::Logger(const QString &name) : m_name(name) {}

void Logger::log(LogLevel level, const QString &message, const QString &trace) const
{
    LogSink::instance().write(level, m_name, message, trace);
}

QString Logger::format_message(const char *format, const QVariantList &args)
{
    static const QRegularExpression placeholder(QStringLiteral("%(%|[-+ 0#]*\\d*(?:\\.\\d+)?[sdirf])"));
    const QString text = QString::fromUtf8(format);
    QString out;
    qsizetype last = 0;
    int next = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString conversion = m.captured(1);
        if (conversion == QLatin1String("%"))
            out += QLatin1Char('%');
        else if (next < args.size())
            out += argText(args.at(next++), conversion);
        else
            out += m.captured(0);
    }
    out += text.mid(last);
    return out;
}

Logger &get_logger(const QString &name)
{
    static QMutex mutex;
    static QHash<QString, Logger *> loggers;
    QMutexLocker lock(&mutex);
    Logger *&logger = loggers[name];
    if (!logger)
        logger = new Logger(name); // lives for the whole process, like the logging module
    return *logger;
}

bool initialize_logging(QString *error)
{
    if (!LogSink::instance().open(error))
        return false;
    static bool handlerInstalled = false;
    if (!handlerInstalled) {
        qInstallMessageHandler(qtMessageHandler);
        handlerInstalled = true;
    }
    return true;
}

void set_console_logging(bool enabled)
{
    LogSink::instance().set_console(enabled);
}

void reset_logging()
{
    LogSink::instance().reset();
}

QString log_dir()
{
    return LogSink::instance().directory();
}

QString get_log_path()
{
    return LogSink::instance().path();
}

int clear_logs()
{
    QDir dir(log_dir());
    int removed = 0;
    // Hidden files too: every file whose name ends in .log is a log file.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : files) {
        if (QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    LogSink::instance().closeIfRemoved();
    return removed;
}
