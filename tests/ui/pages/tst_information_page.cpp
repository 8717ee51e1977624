#include "core/engine/tweak_engine.h"
#include "core/i18n.h"
#include "support/fake_tweak.h"
#include "support/test_root.h"
#include "ui/pages/information_page.h"
#include "ui/widgets/glass_card.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QLabel>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QtTest>

class TestInformationPage final : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_root = std::make_unique<TestRoot>(); }
    void cleanup() { m_root.reset(); }

    void emptyEngineShowsNothing();
    void comboListsEveryTweak();
    void flagTexts_data();
    void flagTexts();
    void choosingReplacesAllCards();
    void pickerFindsByAnyWord();
    void textsFollowTheLanguage();

private:
    // (title, body) of every card shown now; deleted cards are gone after the event loop ran.
    static QList<QPair<QString, QString>> shown(InformationPage &page)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPair<QString, QString>> out;
        for (GlassCard *card : page.content()->findChildren<GlassCard *>(QString(), Qt::FindDirectChildrenOnly)) {
            const auto labels = card->findChildren<QLabel *>();
            out.append({labels.value(0)->text(), labels.value(1)->text()});
        }
        return out;
    }

    std::unique_ptr<TestRoot> m_root;
};

void TestInformationPage::emptyEngineShowsNothing()
{
    TweakEngine engine;
    InformationPage page(&engine);
    QCOMPARE(page.picker()->count(), 0);
    QVERIFY(shown(page).isEmpty());
}

void TestInformationPage::comboListsEveryTweak()
{
    TweakEngine engine;
    TweakMeta meta = FakeTweak::make_meta("game_mode", "Gaming");
    meta.name = QStringLiteral("Enable Windows Game Mode");
    engine.register_tweak(std::make_shared<FakeTweak>(meta));
    engine.register_tweak(make_fake("b", "Privacy"));
    InformationPage page(&engine);
    QCOMPARE(page.picker()->count(), 2);
    QCOMPARE(page.picker()->itemText(0), QString::fromUtf8("Gaming — Enable Windows Game Mode"));
    QCOMPARE(page.picker()->itemData(1).toString(), QStringLiteral("b"));
    const auto cards = shown(page);
    QCOMPARE(cards.size(), 9);
    QCOMPARE(cards[0], qMakePair(QStringLiteral("What does it do?"), QStringLiteral("Description of game_mode")));
    QCOMPARE(cards[1], qMakePair(QStringLiteral("Why use it?"), QStringLiteral("Why of game_mode")));
    QCOMPARE(cards[2].second, QStringLiteral("Benefit of game_mode"));
    QCOMPARE(cards[3].second, QStringLiteral("Downside of game_mode"));
    QCOMPARE(cards[4], qMakePair(QStringLiteral("What does it modify?"), QStringLiteral("Changes of game_mode")));
}

void TestInformationPage::flagTexts_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("reversible");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QStringList>("lastFour");
    const QString safe = QStringLiteral("This tweak is designed to be non-destructive. It does not delete system files or "
                                        "disable critical security features. Always create a restore point if you are unsure.");
    QTest::newRow("user-level, not reversible, restart")
        << false << false << true
        << QStringList({QString::fromUtf8("No — this change only affects the current user and does not require elevation."),
                        safe, "This tweak is not marked as fully reversible.",
                        QString::fromUtf8("Yes — a restart is required for the change to take full effect.")});
    QTest::newRow("admin, reversible, no restart")
        << true << true << false
        << QStringList({QString::fromUtf8("Yes — This optimization requires administrator access because Windows restricts "
                                          "modifications to system settings, services, registry keys, or protected "
                                          "configuration areas."),
                        safe,
                        QString::fromUtf8("Yes — a backup of the original values is created automatically; turn the "
                                          "tweak's switch off on the Tweaks page to restore them."),
                        QString::fromUtf8("No — the change takes effect without a restart (you may need to restart "
                                          "Explorer or the related app).")});
}

void TestInformationPage::flagTexts()
{
    QFETCH(bool, admin);
    QFETCH(bool, reversible);
    QFETCH(bool, restart);
    QFETCH(QStringList, lastFour);
    TweakEngine engine;
    engine.register_tweak(make_fake("t", "Gaming", admin, restart, reversible));
    InformationPage page(&engine);
    const auto cards = shown(page);
    QCOMPARE(cards.size(), 9);
    QStringList bodies;
    for (int i = 5; i < 9; ++i)
        bodies << cards[i].second;
    QCOMPARE(bodies, lastFour);
    QCOMPARE(cards[6].first, QStringLiteral("Is it safe?"));
}

void TestInformationPage::choosingReplacesAllCards()
{
    TweakEngine engine;
    engine.register_tweak(make_fake("a"));
    engine.register_tweak(make_fake("b"));
    InformationPage page(&engine);
    page.picker()->setCurrentIndex(1);
    const auto cards = shown(page);
    QCOMPARE(cards.size(), 9);
    for (const auto &card : cards)
        QVERIFY2(!card.second.endsWith(" a"), qPrintable(card.second));
    QCOMPARE(cards[0].second, QStringLiteral("Description of b"));
    QCOMPARE(page.content_layout()->count(), 10); // nine cards and the stretch
}

void TestInformationPage::pickerFindsByAnyWord()
{
    TweakEngine engine;
    for (int i = 0; i < 230; ++i)
        engine.register_tweak(make_fake(QStringLiteral("t%1").arg(i), i % 2 ? "Gaming" : "Privacy"));
    InformationPage page(&engine);
    page.resize(1000, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(page.picker()->isEditable());
    QVERIFY(page.picker()->width() <= 520); // a list, not a wall
    // Typed words match anywhere in "category — name", whatever the case.
    QCompleter *completer = page.picker()->completer();
    completer->setCompletionPrefix(QStringLiteral("of t22"));
    QCOMPARE(completer->completionCount(), 11); // t22, t220 ... t229
    completer->setCompletionPrefix(QStringLiteral("PRIVACY"));
    QCOMPARE(completer->completionCount(), 115);
    // Choosing a match shows that tweak.
    completer->setCompletionPrefix(QStringLiteral("name of t7"));
    const QModelIndex hit = completer->completionModel()->index(0, 0);
    emit completer->activated(hit);
    QCOMPARE(shown(page).value(0).second, QStringLiteral("Description of t7"));
}

// Every text of the page's own is in the chosen language; the tweak's own texts stay as the catalog has them.
void TestInformationPage::textsFollowTheLanguage()
{
    i18n::set_language("de");
    const auto english = qScopeGuard([] { i18n::set_language("en"); });
    TweakEngine engine;
    engine.register_tweak(make_fake("game_mode", "Gaming"));
    InformationPage page(&engine);
    const auto cards = shown(page);
    QCOMPARE(cards.size(), 9);
    QCOMPARE(cards[0].first, QString("Was bewirkt er?"));
    QCOMPARE(cards[0].second, QString("Description of game_mode"));
    QCOMPARE(cards[6].first, QString("Ist er sicher?"));
    QVERIFY(cards[6].second.startsWith(QString::fromUtf8("Dieser Tweak ist so gebaut")));
    QCOMPARE(page.picker()->accessibleName(), QString("Tweak"));
    QCOMPARE(page.picker()->lineEdit()->placeholderText(), QString::fromUtf8("Tweak suchen …"));
    QVERIFY(page.findChild<QLabel *>("SectionSubtitle")->text().startsWith(QString::fromUtf8("Ausführliche")));
}

QTEST_MAIN(TestInformationPage)
#include "tst_information_page.moc"
