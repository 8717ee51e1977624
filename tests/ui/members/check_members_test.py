#!/usr/bin/env python3
"""The member check finds public data of classes and nothing else."""

import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from check_members import members  # noqa: E402

FIXTURE = r'''
#pragma once
#include <functional>
class Forward;
/// A comment with class Fake { public: int x; } in it.
class Page final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal scale READ scale WRITE set_scale)

public:
    static constexpr int Gap = 12;
    static const QStringList &ids();
    enum class Tone { Info, Error };
    struct Look
    {
        QString colour; // an aggregate's field is fine
    };
    explicit Page(QWidget *parent = nullptr);
    QLabel *title() const { return m_title; }
    void set(const QString &text = QStringLiteral("a;b"), int n = 0);
    std::function<void()> on_done;
    QHash<QString, QLabel *> _values;
    QLabel *label = nullptr, *other = nullptr;
    int count = 3;
    using Callback = std::function<void(int)>;
    friend class Helper;

public slots:
    void refresh();

signals:
    void changed(const QString &id);

protected:
    int m_protected = 0;

private:
    QLabel *m_title = nullptr;
    QString m_name = QStringLiteral("Guest");

public:
    bool flag = false;
};

namespace {
class Local
{
    int hidden = 0;
public:
    int shown = 1;
};
struct Carrier
{
    int fine = 2;
};
} // namespace
'''

EXPECTED = {"on_done", "_values", "label", "count", "flag", "shown"}


def main():
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "page.h"
        path.write_text(FIXTURE, encoding="utf-8")
        found = {name for _, _, name in members(path)}
    # "label, *other": the declaration is caught by its first name, which is enough to fail the check.
    if found != EXPECTED:
        print("found", sorted(found), "expected", sorted(EXPECTED))
        return 1
    print("the check finds exactly the public data members")
    return 0


if __name__ == "__main__":
    sys.exit(main())
