#include "core/tweaks/registry_tweak.h"
#include "support/fake_tweak.h"
#include "support/test_root.h"
#include "ui/background_task.h"
#include "ui/keyboard_activation.h"
#include "ui/widgets/tweak_card.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(TweakStatus)

class TestTweakCard final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ui::state_check_pool()->waitForDone(); }

    void badge_data();
    void badge();
    void stateTable_data();
    void stateTable();
    void switchEmitsInOrder_data();
    void switchEmitsInOrder();
    void programmaticChangesEmitNothing();
    void detailsIsAButton();
    void checkingLeavesSwitchUsable();
    void staleAnswerIsDropped();
    void registryCheckAnswersAtOnce();
    void preferenceBadgeAndDistinction();
    void alreadySetSwitchStaysOn();
};

void TestTweakCard::badge_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("admin and restart") << true << true << QString::fromUtf8("●  HIGH") << "#EF4444";
    QTest::newRow("admin only") << true << false << QString::fromUtf8("●  ADMIN") << "#F59E0B";
    QTest::newRow("restart only is safe") << false << true << QString::fromUtf8("●  SAFE") << "#22C55E";
    QTest::newRow("neither") << false << false << QString::fromUtf8("●  SAFE") << "#22C55E";
}

void TestTweakCard::badge()
{
    QFETCH(bool, admin);
    QFETCH(bool, restart);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    TweakCard card(make_fake("t", "Gaming", admin, restart));
    QCOMPARE(card.badge_text(), text);
    QCOMPARE(card.badge_colour(), colour);
    QCOMPARE(card.title_label()->text(), QStringLiteral("Name of t"));
    QCOMPARE(card.description_label()->text(), QStringLiteral("Description of t"));
    QCOMPARE(card.switch_box(), card.switch_box());
    QCOMPARE(card.switch_box()->objectName(), QStringLiteral("ToggleSwitch"));
}

void TestTweakCard::stateTable_data()
{
    QTest::addColumn<TweakStatus>("status");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("startOn");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("switchOn");
    QTest::newRow("applied turns the switch on") << TweakStatus::APPLIED << false << false << "Applied" << "#22C55E" << true;
    QTest::newRow("default turns it off") << TweakStatus::DEFAULT << false << true << "Off" << "#737373" << false;
    QTest::newRow("partial is unknown, switch kept off") << TweakStatus::PARTIAL << false << false << "Unknown" << "#F59E0B" << false;
    QTest::newRow("unknown keeps a switch that is on") << TweakStatus::UNKNOWN << false << true << "Unknown" << "#F59E0B" << true;
    QTest::newRow("error status is unknown") << TweakStatus::ERROR << false << false << "Unknown" << "#F59E0B" << false;
    QTest::newRow("failing check shows Error, colour kept") << TweakStatus::APPLIED << true << false << "Error" << "#737373" << false;
}

void TestTweakCard::stateTable()
{
    QFETCH(TweakStatus, status);
    QFETCH(bool, throws);
    QFETCH(bool, startOn);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(bool, switchOn);

    auto tweak = make_fake("t");
    tweak->state = static_cast<int>(TweakStatus::DEFAULT);
    TweakCard card(tweak);
    QTRY_VERIFY(!card.is_checking());
    card.set_selected(startOn);

    tweak->state = static_cast<int>(status);
    tweak->check_throws = throws;
    QSignalSpy selection(&card, &TweakCard::selection_changed);
    card.refresh_state();
    QTRY_VERIFY(!card.is_checking());
    QCOMPARE(card.state_text(), text);
    QCOMPARE(card.state_colour(), colour);
    QVERIFY(card.state_label()->styleSheet().contains("color: " + colour));
    QCOMPARE(card.is_selected(), switchOn);
    QCOMPARE(selection.count(), 0);
}

void TestTweakCard::switchEmitsInOrder_data()
{
    QTest::addColumn<bool>("reversible");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("on") << true << true << QStringList({"selection_changed t 1", "toggled t 1", "apply_clicked t"});
    QTest::newRow("off, reversible") << true << false
                                     << QStringList({"selection_changed t 0", "toggled t 0", "restore_clicked t"});
    QTest::newRow("off, not reversible: no restore") << false << false
                                                     << QStringList({"selection_changed t 0", "toggled t 0"});
}

void TestTweakCard::switchEmitsInOrder()
{
    QFETCH(bool, reversible);
    QFETCH(bool, on);
    QFETCH(QStringList, expected);
    auto tweak = make_fake("t", "Gaming", false, false, reversible);
    TweakCard card(tweak);
    QTRY_VERIFY(!card.is_checking());
    card.set_selected(!on);

    QStringList seen;
    connect(&card, &TweakCard::selection_changed, this,
            [&seen](const QString &id, bool v) { seen << QStringLiteral("selection_changed %1 %2").arg(id).arg(v); });
    connect(&card, &TweakCard::toggled, this,
            [&seen](const QString &id, bool v) { seen << QStringLiteral("toggled %1 %2").arg(id).arg(v); });
    connect(&card, &TweakCard::apply_clicked, this, [&seen](const QString &id) { seen << "apply_clicked " + id; });
    connect(&card, &TweakCard::restore_clicked, this, [&seen](const QString &id) { seen << "restore_clicked " + id; });

    const QString before = card.state_text();
    card.switch_box()->click();
    QCOMPARE(seen, expected);
    QCOMPARE(card.state_text(), before); // the page updates it when the work is done
}

void TestTweakCard::programmaticChangesEmitNothing()
{
    auto tweak = make_fake("t");
    TweakCard card(tweak);
    QTRY_VERIFY(!card.is_checking());
    QSignalSpy selection(&card, &TweakCard::selection_changed);
    QSignalSpy toggled(&card, &TweakCard::toggled);
    QSignalSpy apply(&card, &TweakCard::apply_clicked);
    QSignalSpy restore(&card, &TweakCard::restore_clicked);

    card.set_selected(true);
    QVERIFY(card.is_selected());
    QCOMPARE(card.state_text(), QStringLiteral("Off"));

    card.mark_applied(true);
    QCOMPARE(card.state_text(), QStringLiteral("Applied"));
    QCOMPARE(card.state_colour(), QStringLiteral("#22C55E"));
    card.mark_applied(false);
    QCOMPARE(card.state_text(), QStringLiteral("Off"));
    QVERIFY(!card.is_selected());

    tweak->state = static_cast<int>(TweakStatus::APPLIED);
    card.refresh_state();
    QTRY_COMPARE(card.state_text(), QStringLiteral("Applied"));
    QVERIFY(card.is_selected());
    QCOMPARE(selection.count() + toggled.count() + apply.count() + restore.count(), 0);
}

void TestTweakCard::detailsIsAButton()
{
    // A real button: a click, Space and Enter press it; Tab reaches it; a
    // screen reader hears whose details it opens, and the switch's name and state.
    KeyboardActivation::install();
    TweakCard card(make_fake("t"));
    QSignalSpy info(&card, &TweakCard::info_clicked);
    card.show();
    QVERIFY(QTest::qWaitForWindowActive(&card));
    QTest::mouseClick(card.info_button(), Qt::LeftButton);
    card.info_button()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(card.info_button(), Qt::Key_Space);
    QTest::keyClick(card.info_button(), Qt::Key_Return);
    QCOMPARE(info.count(), 3);
    QCOMPARE(info.at(0).at(0).toString(), QStringLiteral("t"));
    QVERIFY(card.info_button()->focusPolicy() & Qt::TabFocus);
    QCOMPARE(card.info_button()->accessibleName(), QStringLiteral("Details: %1").arg(card.meta().name));
    QCOMPARE(card.switch_box()->accessibleName(), card.meta().name);
    QCOMPARE(card.switch_box()->accessibleDescription(), card.state_text());
}

void TestTweakCard::checkingLeavesSwitchUsable()
{
    auto tweak = make_fake("t");
    tweak->hold_check = true;
    TweakCard card(tweak);
    QCOMPARE(card.state_text(), QString::fromUtf8("Checking…"));
    QCOMPARE(card.state_colour(), QStringLiteral("#737373"));
    QVERIFY(card.switch_box()->isEnabled());

    QSignalSpy apply(&card, &TweakCard::apply_clicked);
    card.switch_box()->click();
    QCOMPARE(apply.count(), 1);

    tweak->check_release.release();
    QTRY_COMPARE(card.state_text(), QStringLiteral("Off"));
    QVERIFY(card.is_selected()); // where the user put it
}

void TestTweakCard::staleAnswerIsDropped()
{
    auto tweak = make_fake("t");
    tweak->hold_check = true;
    TweakCard card(tweak);
    card.mark_applied(true); // supersedes the check still out
    tweak->check_release.release();
    ui::state_check_pool()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(card.state_text(), QStringLiteral("Applied"));
    QVERIFY(card.is_selected());
    QVERIFY(!card.is_checking());
}

void TestTweakCard::registryCheckAnswersAtOnce()
{
    TestRoot root;
    const RegistryValue value{"HKCU", "Software\\ZedodiVodorurov\\Test", "Flag", 1, platform::RegDword};
    auto tweak = std::make_shared<RegistryTweak>(FakeTweak::make_meta("reg"), QList<RegistryValue>{value});
    TweakCard card(tweak);
    QVERIFY(!card.is_checking());
    QCOMPARE(card.state_text(), QStringLiteral("Off"));
    QVERIFY(tweak->apply().success);
    card.refresh_state();
    QCOMPARE(card.state_text(), QStringLiteral("Applied")); // no "Checking…" step for a registry read
    QVERIFY(card.is_selected());
}

void TestTweakCard::preferenceBadgeAndDistinction()
{
    TestRoot root;
    const RegistryValue marker{"HKCU", "Software\\ZedodiVodorurov\\Test", "Flag", 1, platform::RegDword};
    const RegistryValue real{"HKCU", "Software\\Tests", "Flag", 1, platform::RegDword};
    TweakMeta meta = FakeTweak::make_meta("pref");
    TweakCard preference(std::make_shared<RegistryTweak>(meta, QList<RegistryValue>{marker}));
    QVERIFY(preference.is_preference_only());
    QCOMPARE(preference.preference_label()->text(), QStringLiteral("Preference only"));
    QCOMPARE(preference.preference_label()->toolTip(), QStringLiteral("Records your preference; changes no Windows setting."));
    QVERIFY(!preference.distinction_label());

    meta.distinction = QStringLiteral("Bulk set: Flag = 1");
    TweakCard plain(std::make_shared<RegistryTweak>(meta, QList<RegistryValue>{marker, real}));
    QVERIFY(!plain.is_preference_only()); // one value changes Windows
    QCOMPARE(plain.distinction_label()->text(), meta.distinction);
}

void TestTweakCard::alreadySetSwitchStaysOn()
{
    auto tweak = make_fake("t");
    tweak->state = static_cast<int>(TweakStatus::APPLIED);
    TweakCard card(tweak);
    QTRY_VERIFY(!card.is_checking());
    QCOMPARE(card.state_text(), QStringLiteral("Applied")); // nobody says otherwise yet
    bool ours = false;
    card.set_origin_check([&ours] { return ours; });
    QCOMPARE(card.state_text(), QStringLiteral("Already set on this PC"));
    QVERIFY(card.is_already_set() && card.is_active() && card.is_selected());

    QSignalSpy restore(&card, &TweakCard::restore_clicked);
    QSignalSpy selection(&card, &TweakCard::selection_changed);
    QSignalSpy nothing(&card, &TweakCard::nothing_to_undo);
    card.switch_box()->click();
    QCOMPARE(nothing.count(), 1);
    QCOMPARE(restore.count() + selection.count(), 0);
    QVERIFY(card.is_selected());

    ours = true; // this program has applied it since
    card.refresh_state();
    QTRY_COMPARE(card.state_text(), QStringLiteral("Applied"));
    card.switch_box()->click();
    QCOMPARE(restore.count(), 1);
}

QTEST_MAIN(TestTweakCard)
#include "tst_tweak_card.moc"
