#include "core/json_convert.h"
#include "core/json_file.h"

#include <QtTest>

class TestJsonFile final : public QObject
{
    Q_OBJECT

private slots:
    void depthIgnoresBracketsInStrings_data();
    void depthIgnoresBracketsInStrings();
    void deepNestingIsAFailureNotACrash_data();
    void deepNestingIsAFailureNotACrash();
    void conversionsRefuseDeepValues();
};

void TestJsonFile::depthIgnoresBracketsInStrings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("depth");
    QTest::newRow("scalar") << QByteArray("7") << 0;
    QTest::newRow("object in array") << QByteArray(R"([{"a": [1]}])") << 3;
    QTest::newRow("brackets inside a string") << QByteArray(R"({"a": "[[[{{{"})") << 1;
    QTest::newRow("escaped quote keeps the string open") << QByteArray(R"({"a": "\"[[[", "b": [1]})") << 2;
    QTest::newRow("escaped backslash ends before the quote") << QByteArray(R"(["\\", [[1]]])") << 3;
}

void TestJsonFile::depthIgnoresBracketsInStrings()
{
    QFETCH(QByteArray, text);
    QFETCH(int, depth);
    QCOMPARE(json_file::nesting_depth(text), depth);
}

void TestJsonFile::deepNestingIsAFailureNotACrash_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("at the limit") << json_file::MaxDepth << true;
    QTest::newRow("one past the limit") << json_file::MaxDepth + 1 << false;
    QTest::newRow("100,000 levels") << 100000 << false;
}

void TestJsonFile::deepNestingIsAFailureNotACrash()
{
    QFETCH(int, levels);
    QFETCH(bool, accepted);
    // Under a key, like a damaged settings file: {"theme": [[[...]]]}
    const QByteArray text = "{\"theme\": " + QByteArray(levels - 1, '[') + QByteArray(levels - 1, ']') + "}";
    if (accepted) {
        const nlohmann::ordered_json value = json_file::parse(text);
        QVERIFY(value.is_object());
        QVERIFY(json_convert::to_variant(value).isValid());
        return;
    }
    try {
        json_file::parse(text);
        QFAIL("parsed");
    } catch (const std::runtime_error &e) {
        QVERIFY2(QByteArray(e.what()).contains("deeper than 64 levels"), e.what());
    }
}

void TestJsonFile::conversionsRefuseDeepValues()
{
    // Built in memory, past what any file may hold.
    QVariant deep = 1;
    for (int i = 0; i < 200; ++i)
        deep = QVariantList{deep};
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, json_convert::to_json(deep));
    nlohmann::ordered_json value = 1;
    for (int i = 0; i < 200; ++i)
        value = nlohmann::ordered_json::array({value});
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, json_convert::to_variant(value));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, json_convert::to_text(value));
}

QTEST_GUILESS_MAIN(TestJsonFile)
#include "tst_json_file.moc"
