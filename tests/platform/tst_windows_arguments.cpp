#include "platform/windows_arguments.h"

#include <QtTest>

class TestWindowsArguments final : public QObject
{
    Q_OBJECT

private slots:
    void quotesByWindowsRules_data();
    void quotesByWindowsRules();
    void roundTripKeepsEveryArgument_data();
    void roundTripKeepsEveryArgument();
    void splitsHandWrittenCommandLines_data();
    void splitsHandWrittenCommandLines();
};

void TestWindowsArguments::quotesByWindowsRules_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "tweaks" << R"("tweaks")";
    QTest::newRow("space stays inside") << "a b" << R"("a b")";
    QTest::newRow("empty") << "" << R"("")";
    QTest::newRow("embedded quote") << R"(say "hi")" << R"("say \"hi\"")";
    QTest::newRow("backslash before quote") << R"(a\"b)" << R"("a\\\"b")";
    QTest::newRow("trailing backslash") << R"(C:\dir\)" << R"("C:\dir\\")";
    QTest::newRow("inner backslashes untouched") << R"(C:\a\\b)" << R"("C:\a\\b")";
}

void TestWindowsArguments::quotesByWindowsRules()
{
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(platform::quote_windows_argument(argument), quoted);
}

void TestWindowsArguments::roundTripKeepsEveryArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("two, second with a space") << QStringList{"--page", "Program Files"};
    QTest::newRow("embedded quotes") << QStringList{R"(say "hi")", R"(")", R"("")"};
    QTest::newRow("trailing backslashes") << QStringList{R"(C:\dir\)", R"(\\)", R"(\)"};
    QTest::newRow("backslashes before quotes") << QStringList{R"(a\"b)", R"(a\\"b)", R"(\\\")"};
    QTest::newRow("empty arguments") << QStringList{"", "x", ""};
    QTest::newRow("blanks") << QStringList{" ", "\t", " lead", "trail "};
    QTest::newRow("unicode") << QStringList{QString::fromUtf8("Zoë 🚀"), QString::fromUtf8("Привет мир")};
}

void TestWindowsArguments::roundTripKeepsEveryArgument()
{
    QFETCH(QStringList, arguments);
    QCOMPARE(platform::split_windows_arguments(platform::join_windows_arguments(arguments)), arguments);
}

// Command lines not written by our quoting, as other programs produce them.
void TestWindowsArguments::splitsHandWrittenCommandLines_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unquoted words") << "a  b\tc" << QStringList{"a", "b", "c"};
    QTest::newRow("quotes mid-word") << R"(ab"c d"e)" << QStringList{"abc de"};
    QTest::newRow("backslashes without quote") << R"(a\\b\)" << QStringList{R"(a\\b\)"};
    QTest::newRow("odd backslashes escape quote") << R"(a\\\"b)" << QStringList{R"(a\"b)"};
    QTest::newRow("even backslashes then quote") << R"(a\\"b c")" << QStringList{R"(a\b c)"};
    QTest::newRow("doubled quote inside quotes") << R"("a""b" c)" << QStringList{R"(a"b)", "c"};
    QTest::newRow("unclosed quote runs to end") << R"("a b)" << QStringList{"a b"};
    QTest::newRow("only blanks") << "   " << QStringList();
}

void TestWindowsArguments::splitsHandWrittenCommandLines()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);
    QCOMPARE(platform::split_windows_arguments(parameters), arguments);
}

QTEST_APPLESS_MAIN(TestWindowsArguments)
#include "tst_windows_arguments.moc"
