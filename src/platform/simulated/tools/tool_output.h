#pragma once

#include <QByteArray>
#include <QString>

/// What one simulated tool run prints and answers. Lines end in CR LF, as the
/// Windows tools write them.
struct ToolOutput
{
    QByteArray out;
    QByteArray err;
    int exit_code = 0;

    void print(const QString &line = {}) { out += line.toUtf8() + "\r\n"; }
    void print_error(const QString &line) { err += line.toUtf8() + "\r\n"; }
    ToolOutput &fail(int code) { exit_code = code; return *this; }
};
