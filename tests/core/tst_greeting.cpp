#include "core/greeting.h"
#include "core/i18n.h"

#include <QtTest>

// Guests are greeted by no name; a returning user is welcomed back.
class TestGreeting final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { i18n::set_language("en"); }
    void rules_data();
    void rules();
};

void TestGreeting::rules_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("returning");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("heading");
    QTest::newRow("first-time guest") << "en" << "" << false << "Welcome" << "Welcome";
    QTest::newRow("returning guest") << "en" << "" << true << "Welcome back" << "Welcome back";
    QTest::newRow("blank name is a guest's") << "en" << "  " << false << "Welcome" << "Welcome";
    QTest::newRow("named, first time") << "en" << "Ann" << false << "Welcome, Ann" << "Welcome,";
    QTest::newRow("named, returning") << "en" << " Ann " << true << "Welcome back, Ann" << "Welcome back,";
    QTest::newRow("braces in a name stay") << "en" << "{x}" << false << "Welcome, {x}" << "Welcome,";
    QTest::newRow("German guest") << "de" << "" << false << "Willkommen" << "Willkommen";
    QTest::newRow("German, returning") << "de" << "Ann" << true << QString::fromUtf8("Willkommen zurück, Ann")
                                       << QString::fromUtf8("Willkommen zurück,");
    QTest::newRow("Russian guest back") << "ru" << "" << true << QString::fromUtf8("С возвращением")
                                        << QString::fromUtf8("С возвращением");
}

void TestGreeting::rules()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    QFETCH(bool, returning);
    QFETCH(QString, line);
    QFETCH(QString, heading);
    i18n::set_language(language);
    QCOMPARE(greeting::line(name, returning), line);
    QCOMPARE(greeting::heading(name, returning), heading);
    QVERIFY(!greeting::line(name, returning).contains("there"));
}

QTEST_MAIN(TestGreeting)
#include "tst_greeting.moc"
