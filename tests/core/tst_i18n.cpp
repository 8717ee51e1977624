#include "core/i18n.h"
#include "core/i18n_rows.h"

#include <QRegularExpression>
#include <QtTest>

class TestI18n final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { i18n::set_language("en"); }

    void everyLanguageHoldsEveryKey();
    void translationsKeepPlaceholdersAndPadding();
    void tellingRows_data();
    void tellingRows();
    void setLanguage_data();
    void setLanguage();
    void lookup_data();
    void lookup();
};

void TestI18n::everyLanguageHoldsEveryKey()
{
    QCOMPARE(i18n::SUPPORTED, QStringList({"en", "de", "ru", "es", "fr", "nl"}));
    QCOMPARE(i18n::LANG_NAMES.size(), 6);
    QCOMPARE(i18n::LANG_NAMES.value("ru"), QString::fromUtf8("Русский"));
    QCOMPARE(i18n::STRINGS.size(), 6);
    const QHash<QString, QString> english = i18n::STRINGS.value("en");
    // One key a row: a key written twice would hide one of its rows.
    QCOMPARE(english.size(), i18n::detail::row_count());
    QVERIFY(english.size() >= 93);
    QStringList keys = english.keys();
    keys.sort();
    for (const QString &lang : i18n::SUPPORTED) {
        QStringList theirs = i18n::STRINGS.value(lang).keys();
        theirs.sort();
        QCOMPARE(theirs, keys);
        for (const QString &key : keys)
            QVERIFY2(!i18n::STRINGS[lang][key].trimmed().isEmpty(), qPrintable(lang + ":" + key));
    }
}

// A translation that drops or renames {name}, or loses a line break or the
// padding of a button text, shows wrongly only in that one language.
void TestI18n::translationsKeepPlaceholdersAndPadding()
{
    static const QRegularExpression placeholder(QStringLiteral("\\{[^}]*\\}"));
    const auto shape = [](const QString &text) {
        QStringList marks;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            marks << it.next().captured();
        marks << QString::number(text.count('\n')) << QString::number(text.startsWith("  "))
              << QString::number(text.endsWith(QString::fromUtf8("  →")));
        return marks;
    };
    const QHash<QString, QString> english = i18n::STRINGS.value("en");
    for (const QString &lang : i18n::SUPPORTED) {
        for (auto it = english.begin(); it != english.end(); ++it)
            QVERIFY2(shape(i18n::STRINGS[lang][it.key()]) == shape(it.value()), qPrintable(lang + ":" + it.key()));
    }
}

void TestI18n::tellingRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("texts");
    const auto row = [](const char *key, std::initializer_list<const char *> texts) {
        QStringList list;
        for (const char *text : texts)
            list << QString::fromUtf8(text);
        QTest::newRow(key) << QString::fromLatin1(key) << list;
    };
    row("dashboard", {"Dashboard", "Dashboard", "Панель", "Panel", "Tableau de bord", "Dashboard"});
    // A button's text keeps its verb in every language.
    row("create_restore", {"Create restore point", "Wiederherstellungspunkt erstellen", "Создать точку восстановления",
                           "Crear punto de restauración", "Créer un point de restauration", "Herstelpunt maken"});
    row("login_sign_in", {"Sign in  →", "Anmelden  →", "Войти  →", "Iniciar sesión  →", "Se connecter  →",
                          "Aanmelden  →"});
    row("login_discord", {"  Login with Discord", "  Mit Discord anmelden", "  Войти через Discord",
                          "  Iniciar con Discord", "  Connexion avec Discord", "  Inloggen met Discord"});
    row("login_welcome", {"Welcome, {name}", "Willkommen, {name}", "Добро пожаловать, {name}",
                          "Bienvenido, {name}", "Bienvenue, {name}", "Welkom, {name}"});
    row("welcome_back", {"Welcome back,", "Willkommen zurück,", "С возвращением,", "Bienvenido de nuevo,",
                         "Bon retour,", "Welkom terug,"});
    row("admin_continue", {"Continue anyway", "Trotzdem fortfahren", "Продолжить всё равно",
                           "Continuar de todos modos", "Continuer quand même", "Toch doorgaan"});
    row("login_title", {"TOVIK'S OPTIMIZER", "TOVIK'S OPTIMIZER", "TOVIK'S OPTIMIZER", "TOVIK'S OPTIMIZER",
                        "TOVIK'S OPTIMIZER", "TOVIK'S OPTIMIZER"});
    row("welcome_sub", {"Exclusive Windows optimizations for a flawless, high-framerate experience.\n"
                        "Every change is reversible."});
}

void TestI18n::tellingRows()
{
    QFETCH(QString, key);
    QFETCH(QStringList, texts);
    for (int i = 0; i < texts.size(); ++i) {
        i18n::set_language(i18n::SUPPORTED.at(i));
        QCOMPARE(i18n::t(key), texts.at(i));
    }
}

void TestI18n::setLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("language");
    QTest::newRow("upper case") << "FR" << "fr";
    QTest::newRow("region with underscore and blanks") << "  nl_BE \t" << "nl";
    QTest::newRow("region with dash") << "de-AT" << "de";
    QTest::newRow("unsupported") << "pt" << "en";
    QTest::newRow("word starting with a code") << "english" << "en";
    QTest::newRow("code glued to a letter") << "ruX" << "en";
    QTest::newRow("empty") << "" << "en";
    QTest::newRow("absent") << QString() << "en";
}

void TestI18n::setLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, language);
    i18n::set_language("es"); // a failed match must not keep the previous language
    i18n::set_language(code);
    QCOMPARE(i18n::get_language(), language);
}

void TestI18n::lookup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantHash>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("german greeting filled") << "de" << "login_welcome" << QVariantHash{{"name", "Ana"}}
                                            << "Willkommen, Ana";
    QTest::newRow("no values keeps placeholder") << "de" << "login_welcome" << QVariantHash()
                                                 << "Willkommen, {name}";
    QTest::newRow("wrong value name unreplaced") << "en" << "login_prev" << QVariantHash{{"user", "Ana"}}
                                                 << "Previously signed in as {name}";
    QTest::newRow("extra values ignored") << "fr" << "login_welcome"
                                          << QVariantHash{{"name", "Zoë"}, {"unused", 1}} << QString::fromUtf8("Bienvenue, Zoë");
    QTest::newRow("value with braces inserted as is") << "en" << "login_welcome"
                                                       << QVariantHash{{"name", "{x}"}} << "Welcome, {x}";
    QTest::newRow("unknown key returns key") << "ru" << "no_such_key" << QVariantHash() << "no_such_key";
    QTest::newRow("unknown key with values returns key") << "en" << "no_such_key"
                                                         << QVariantHash{{"name", "Ana"}} << "no_such_key";
    // A key no table holds is its own text, and is filled like any other.
    QTest::newRow("unknown key filled") << "en" << "Hi {name}!" << QVariantHash{{"name", "Ana"}} << "Hi Ana!";
    QTest::newRow("doubled braces are literal") << "en" << "{{name}} {name}" << QVariantHash{{"name", "Ana"}}
                                                << "{name} Ana";
    QTest::newRow("unclosed brace unreplaced") << "en" << "{name} {name" << QVariantHash{{"name", "Ana"}}
                                               << "{name} {name";
    QTest::newRow("stray closing brace unreplaced") << "en" << "{name} }" << QVariantHash{{"name", "Ana"}}
                                                    << "{name} }";
    QTest::newRow("empty placeholder unreplaced") << "en" << "{name} {}" << QVariantHash{{"name", "Ana"}}
                                                  << "{name} {}";
    QTest::newRow("text without placeholder") << "nl" << "refresh" << QVariantHash{{"name", "Ana"}}
                                              << "Vernieuwen";
}

void TestI18n::lookup()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QVariantHash, values);
    QFETCH(QString, text);
    i18n::set_language(language);
    QCOMPARE(i18n::t(key, values), text);
}

QTEST_APPLESS_MAIN(TestI18n)
#include "tst_i18n.moc"
