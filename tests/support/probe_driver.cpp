#include "support/probe_driver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRect>
#include <QTest>

ProbeDriver::Match ProbeDriver::by_text(const QString &text, const QString &cls)
{
    return [=](const Widget &w) {
        return w.value("text").toString() == text && (cls.isEmpty() || w.value("class").toString() == cls);
    };
}

ProbeDriver::Match ProbeDriver::text_contains(const QString &part)
{
    return [=](const Widget &w) { return w.value("text").toString().contains(part); };
}

ProbeDriver::Match ProbeDriver::by_class(const QString &cls)
{
    return [=](const Widget &w) { return w.value("class").toString() == cls; };
}

ProbeDriver::Match ProbeDriver::by_name(const QString &name)
{
    return [=](const Widget &w) { return w.value("name").toString() == name; };
}

ProbeDriver::Match ProbeDriver::by_tooltip(const QString &tip)
{
    return [=](const Widget &w) { return w.value("tooltip").toString() == tip; };
}

ProbeDriver::ProbeDriver(QString probe, const QProcess *program) : m_probe(std::move(probe)), m_program(program) {}

QList<ProbeDriver::Widget> ProbeDriver::widgets() const
{
    QFile file(m_probe);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Widget> out;
    for (const QJsonValue &v : QJsonDocument::fromJson(file.readAll()).array())
        out << v.toObject();
    return out;
}

bool ProbeDriver::wait_for(const Match &match, int timeoutMs, Widget *found) const
{
    QElapsedTimer clock;
    clock.start();
    for (;;) { // looks at least once, so a timeout of 0 is one look
        for (const Widget &w : widgets()) {
            if (match(w) && w.value("w").toInt() > 0) {
                if (found)
                    *found = w;
                return true;
            }
        }
        if (clock.elapsed() >= timeoutMs || (m_program && m_program->state() == QProcess::NotRunning))
            return false;
        QTest::qWait(100);
    }
}

bool ProbeDriver::wait_gone(const Match &match, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        bool present = false;
        for (const Widget &w : widgets())
            present = present || match(w);
        if (!present)
            return true;
        QTest::qWait(100);
    }
    return false;
}

void ProbeDriver::click(const Widget &w) const
{
    const int x = w.value("x").toInt() + w.value("w").toInt() / 2;
    const int y = w.value("y").toInt() + w.value("h").toInt() / 2;
    QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(x), QString::number(y)});
    QTest::qWait(150);
    QProcess::execute("xdotool", {"click", "1"});
    QTest::qWait(250);
}

bool ProbeDriver::click_match(const Match &match, int timeoutMs) const
{
    // Only what a user could click: its middle shows, and it has stayed in
    // one place for two looks (a card that has just come may still move).
    const auto seen = [&match](const Widget &w) { return match(w) && w.value("seen").toBool(true); };
    const auto place = [](const Widget &w) {
        return QRect(w.value("x").toInt(), w.value("y").toInt(), w.value("w").toInt(), w.value("h").toInt());
    };
    QElapsedTimer clock;
    clock.start();
    Widget w;
    while (wait_for(seen, int(qMax<qint64>(0, timeoutMs - clock.elapsed())), &w)) {
        const QRect first = place(w);
        QTest::qWait(400);
        Widget again;
        if (wait_for(seen, 0, &again) && place(again) == first) {
            click(again);
            return true;
        }
        if (clock.elapsed() >= timeoutMs)
            break;
    }
    return false;
}
