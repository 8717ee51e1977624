#include "ui/sheet_scopes.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// A part given fitted rules keeps every rule that can style one of its widgets
// and only those; its own rules stay after the theme's.
class TestSheetScopes final : public QObject
{
    Q_OBJECT

private slots:
    void fittedRulesAreThoseThatCanMatch_data();
    void fittedRulesAreThoseThatCanMatch();
    void ownRulesFollowTheSheet();
};

void TestSheetScopes::fittedRulesAreThoseThatCanMatch_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("kept");
    QTest::newRow("every widget") << "QWidget { color: red; }" << true;
    QTest::newRow("a name held") << "#Go { color: red; }" << true;
    QTest::newRow("its state") << "#Go:hover { color: red; }" << true;
    QTest::newRow("its attribute") << "QPushButton[active=\"true\"] { color: red; }" << true;
    QTest::newRow("its sub-control") << "QPushButton::menu-indicator { width: 0; }" << true;
    QTest::newRow("one of a list") << "QLineEdit, QLabel { color: red; }" << true;
    QTest::newRow("inside an ancestor") << "#Outer QPushButton { color: red; }" << true;
    QTest::newRow("a child") << "#Part > #Go { color: red; }" << true;
    QTest::newRow("a name not held") << "#Missing { color: red; }" << false;
    QTest::newRow("a type not held") << "QComboBox { color: red; }" << false;
    QTest::newRow("below a type not held") << "QComboBox QFrame { color: red; }" << false;
    QTest::newRow("below a name not held") << "QDialog #Go { color: red; }" << false;
}

void TestSheetScopes::fittedRulesAreThoseThatCanMatch()
{
    QFETCH(QString, rule);
    QFETCH(bool, kept);
    QWidget outer;
    outer.setObjectName("Outer");
    auto *part = new QFrame(&outer);
    part->setObjectName("Part");
    auto *go = new QPushButton("Go", part);
    go->setObjectName("Go");
    new QLabel("Label", part);

    SheetScopes scopes;
    const QString before = "QFrame { border: none; }";
    const QString after = "QLabel { margin: 0; }";
    scopes.set_sheet(before + "\n" + rule + "\n" + after + "\n");
    QVERIFY(scopes.apply(part, SheetScopes::Rules::Fitted));
    const QString expected = kept ? before + "\n" + rule + "\n" + after + "\n" : before + "\n" + after + "\n";
    QCOMPARE(part->styleSheet(), expected);
    QVERIFY(!scopes.apply(part, SheetScopes::Rules::Fitted)); // carries it already
}

void TestSheetScopes::ownRulesFollowTheSheet()
{
    QWidget part;
    part.setStyleSheet("#Own { color: blue; }");
    SheetScopes scopes;
    scopes.set_sheet("QWidget { color: red; }\n");
    QVERIFY(scopes.apply(&part));
    QCOMPARE(part.styleSheet(), QString("QWidget { color: red; }\n\n#Own { color: blue; }"));
    scopes.set_sheet("QWidget { color: green; }\n");
    QVERIFY(scopes.apply(&part));
    QCOMPARE(part.styleSheet(), QString("QWidget { color: green; }\n\n#Own { color: blue; }"));
    // The sheet the application carries already is not carried again.
    scopes.set_sheet("QWidget { color: green; }\n", "QWidget { color: green; }\n");
    QVERIFY(scopes.apply(&part));
    QCOMPARE(part.styleSheet(), QString("#Own { color: blue; }"));
}

QTEST_MAIN(TestSheetScopes)
#include "tst_sheet_scopes.moc"
