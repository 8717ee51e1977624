#pragma once

#include "core/tool_runner.h"

#include <QList>

#include <functional>
#include <memory>

/// Records every command and answers from a rule; without a rule every tool
/// fails to start. runner() hands out a ToolRunner bound to this object.
class FakeToolRunner
{
public:
    struct Call
    {
        QString tool;
        QStringList arguments;
        int timeout_ms = 0;
        QStringList command() const { return QStringList{tool} + arguments; }
    };
    using Rule = std::function<platform::ProcessResult(const Call &)>;

    Rule rule;
    QList<Call> calls;

    ToolRunner runner()
    {
        return [this](const QString &tool, const QStringList &arguments, int timeout_ms) {
            calls.append(Call{tool, arguments, timeout_ms});
            if (rule)
                return rule(calls.last());
            return not_started(tool + QStringLiteral(": not found"));
        };
    }

    QList<QStringList> commands() const
    {
        QList<QStringList> out;
        for (const Call &c : calls)
            out.append(c.command());
        return out;
    }

    static platform::ProcessResult finished(int exit_code, const QString &output, const QString &error_output = {})
    {
        platform::ProcessResult r;
        r.outcome = platform::ProcessResult::Outcome::Finished;
        r.exit_code = exit_code;
        r.output = output;
        r.error_output = error_output;
        return r;
    }
    static platform::ProcessResult not_started(const QString &why)
    {
        platform::ProcessResult r;
        r.outcome = platform::ProcessResult::Outcome::FailedToStart;
        r.error_text = why;
        return r;
    }
    static platform::ProcessResult timed_out(const QString &why)
    {
        platform::ProcessResult r;
        r.outcome = platform::ProcessResult::Outcome::TimedOut;
        r.error_text = why;
        return r;
    }
};
