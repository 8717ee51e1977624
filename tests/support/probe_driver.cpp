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

QRect ProbeDriver::place(const Widget &w)
{
    return QRect(w.value("x").toInt(), w.value("y").toInt(), w.value("w").toInt(), w.value("h").toInt());
}

bool ProbeDriver::click_found(const Finder &find, int timeoutMs) const
{
    // Only what a user could click: its middle shows, and it has stayed in
    // one place for two looks (a card that has just come may still move).
    QElapsedTimer clock;
    clock.start();
    std::optional<Widget> last;
    for (;;) {
        const std::optional<Widget> now = find(widgets());
        if (now && last && place(*now) == place(*last)) {
            click(*now);
            return true;
        }
        last = now;
        if (clock.elapsed() >= timeoutMs || (m_program && m_program->state() == QProcess::NotRunning))
            return false;
        QTest::qWait(now ? 400 : 100);
    }
}

namespace {

bool shows(const ProbeDriver::Widget &w)
{
    return w.value("w").toInt() > 0 && w.value("seen").toBool(true);
}

} // namespace

bool ProbeDriver::click_match(const Match &match, int timeoutMs) const
{
    return click_found(
        [&match](const QList<Widget> &all) -> std::optional<Widget> {
            for (const Widget &w : all) {
                if (match(w) && shows(w))
                    return w;
            }
            return std::nullopt;
        },
        timeoutMs);
}

bool ProbeDriver::click_in_card(const QString &title, const Match &match, int timeoutMs) const
{
    return click_found(
        [&](const QList<Widget> &all) -> std::optional<Widget> {
            // All three from one look, so they are where they were together.
            for (const Widget &label : all) {
                if (label.value("text").toString() != title || !shows(label))
                    continue;
                for (const Widget &card : all) {
                    if (card.value("class").toString() != "TweakCard" || !place(card).contains(place(label)))
                        continue;
                    for (const Widget &w : all) {
                        if (match(w) && shows(w) && place(card).contains(place(w)))
                            return w;
                    }
                }
            }
            return std::nullopt;
        },
        timeoutMs);
}
