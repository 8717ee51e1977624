#pragma once

#include <QString>

#include <utility>

/// Creates a Windows System Restore point before a batch: (ok, message).
/// The engine only logs a failure and goes on.
class RestorePointCreator
{
public:
    virtual ~RestorePointCreator() = default;
    virtual std::pair<bool, QString> create_restore_point(const QString &description) = 0;
};
