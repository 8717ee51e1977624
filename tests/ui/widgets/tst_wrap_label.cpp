/*
 * Runs a WrapLabel and a plain QLabel through the same settings and requires both to agree, so
 * QLabel itself is the reference and no expected size or picture is written down. One test walks a
 * single pair through a chain of font, text and margin changes. The other two are table-driven:
 * each row builds a fresh pair, then compares size answers or rendered pixels. Whatever is done to
 * one label of a pair must be done to the other before they are compared.
 */
#include "ui/widgets/wrap_label.h"

#include <QtTest>

#include <functional>

// The sizes a label keeps must always be the ones a plain label would give
// for its text and font now: a stale answer cuts text off or leaves a gap.
class TestWrapLabel final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test, and a slot with the same name plus _data fills the
    // table that test is run over, once per row. Renaming one of a pair means renaming both.
    void keptSizesFollowFontAndText();
    void sizesAreALabels_data();
    void sizesAreALabels();
    void keptLinesPaintAsALabelDoes_data();
    void keptLinesPaintAsALabelDoes();
};

void TestWrapLabel::keptSizesFollowFontAndText()
{
    const QString text = QStringLiteral("Turns off the background service that gathers usage data and sends it on.");
    WrapLabel kept(text);
    QLabel plain(text);
    // The cast gives both entries of the braced list one pointer type, without which the loop's
    // list could not be deduced.
    for (QLabel *label : {static_cast<QLabel *>(&kept), &plain})
        label->setWordWrap(true);
    // Captures by reference, so each call compares the labels as they stand at that moment. Width
    // 120 comes up twice, the second time after 240, so an answer is also checked when it is asked
    // for again after another width.
    const auto same = [&] {
        for (int width : {120, 240, 120, 600})
            QCOMPARE(kept.heightForWidth(width), plain.heightForWidth(width));
        QCOMPARE(kept.sizeHint(), plain.sizeHint());
        QCOMPARE(kept.minimumSizeHint(), plain.minimumSizeHint());
    };
    same();
    // Taken under the starting font and compared after the switch to 28 pixels. It shows that the
    // larger font really changes the height, so agreement between the labels there means
    // something.
    const int small = kept.heightForWidth(120);

    QFont big = kept.font();
    big.setPixelSize(28);
    // Must be copied before setFont(big), since it is the way back to the starting font.
    const QFont normal = kept.font();
    kept.setFont(big);
    plain.setFont(big);
    same();
    QVERIFY(kept.heightForWidth(120) > small);

    kept.setFont(normal); // back to a font asked about before
    plain.setFont(normal);
    same();

    kept.setText(text + text);
    plain.setText(text + text);
    same();
    // 10 on the left and 10 on the right take 20 pixels from the text: a width of 120 leaves 100.
    kept.setContentsMargins(10, 0, 10, 0);
    plain.setContentsMargins(10, 0, 10, 0);
    same();
    kept.setMinimumWidth(300);
    plain.setMinimumWidth(300);
    same();

    // Another label of the same text, font and frame finds these sizes; one
    // of another frame does not.
    WrapLabel twin(text + text);
    twin.setWordWrap(true);
    twin.setContentsMargins(10, 0, 10, 0);
    twin.setMinimumWidth(300);
    QCOMPARE(twin.sizeHint(), plain.sizeHint());
    // The minimum width is dropped on plain and twin only. The first label still has 300, so from
    // here it no longer matches plain and is left out of the comparisons.
    plain.setMinimumWidth(0);
    twin.setMinimumWidth(0);
    QCOMPARE(twin.sizeHint(), plain.sizeHint());
    QCOMPARE(twin.heightForWidth(120), plain.heightForWidth(120));
}

using Setup = std::function<void(QLabel &)>;
// Lets a Setup travel through a test table as a column value. Change is an alias of the same type,
// so this one declaration serves both tables.
Q_DECLARE_METATYPE(Setup)

void TestWrapLabel::sizesAreALabels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<Setup>("setup");
    const QString words = QStringLiteral("Turns off the background service that gathers usage data and sends it on.");
    // Typed as Setup rather than left as a bare lambda, because a row value must have exactly its
    // column's type. The rows below wrap their lambdas in Setup(...) for the same reason.
    const Setup none = [](QLabel &) {};
    QTest::newRow("a short name") << QStringLiteral("Game Mode") << true << none;
    QTest::newRow("two lines' worth") << QStringLiteral("Disable the Game DVR background recording on this PC") << true << none;
    QTest::newRow("a long description") << words + words + words << true << none;
    QTest::newRow("a line break") << QStringLiteral("First line\nand a second one") << true << none;
    QTest::newRow("a long word") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows") << true << none;
    QTest::newRow("unwrapped") << words << false << none;
    QTest::newRow("a card's badge") << QStringLiteral("\u25CF  ADMIN") << false << Setup([](QLabel &l) {
        l.setStyleSheet(QStringLiteral("color: #F59E0B; font-size: 11px; font-weight: 700; letter-spacing: 0.5px;"));
    });
    // With left alignment, the margin takes 4 on each side, the contents margins 3 and 5, and the
    // indent 7, which is 23 pixels in all: a width of 120 leaves 97 for text.
    QTest::newRow("margin, indent, contents margins") << words << true << Setup([](QLabel &l) {
        l.setMargin(4);
        l.setIndent(7);
        l.setContentsMargins(3, 1, 5, 2);
    });
    // With a frame and no indent set, QLabel works out an indent of its own from the font, which
    // the kept sizes have to allow for.
    QTest::newRow("a frame, no indent") << words << true << Setup([](QLabel &l) { l.setFrameShape(QFrame::Box); });
    // The widths asked for lie on both sides of this limit and the next: 120 is below 150 and 200,
    // 233 is above both.
    QTest::newRow("a minimum width") << words << true << Setup([](QLabel &l) { l.setMinimumWidth(150); });
    QTest::newRow("a maximum width") << words << true << Setup([](QLabel &l) { l.setMaximumWidth(200); });
    QTest::newRow("centred at the bottom") << words << true
                                           << Setup([](QLabel &l) { l.setAlignment(Qt::AlignHCenter | Qt::AlignBottom); });
    // Padding and border from the sheet add 2 * (6 + 1) = 14 pixels across and 2 * (1 + 1) = 4
    // down.
    QTest::newRow("padded by its sheet") << words << true << Setup([](QLabel &l) {
        l.setStyleSheet(QStringLiteral("font-size: 11px; padding: 1px 6px; border: 1px solid #888; border-radius: 8px;"));
    });
}

// Sizes worked out from the kept shaping are the ones QLabel gives.
void TestWrapLabel::sizesAreALabels()
{
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(Setup, setup);
    WrapLabel kept(text);
    QLabel plain(text);
    for (QLabel *label : {static_cast<QLabel *>(&kept), &plain}) {
        label->setWordWrap(wrap);
        setup(*label);
    }
    QCOMPARE(kept.sizeHint(), plain.sizeHint());
    QCOMPARE(kept.minimumSizeHint(), plain.minimumSizeHint());
    // Runs from no room at all to far more than most rows need, so both the narrowest wrapping and
    // long single lines are compared.
    for (int width : {0, 40, 120, 233, 480, 2000})
        QCOMPARE(kept.heightForWidth(width), plain.heightForWidth(width));
}

// A change made after the first paint, to both labels alike.
using Change = Setup;

void TestWrapLabel::keptLinesPaintAsALabelDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    // Held as a plain int in the table and turned back into Qt::Alignment by the test.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("wrap");
    const QString words = QStringLiteral("Turns off the background service that gathers usage data and sends it on.");
    const Change none = [](QLabel &) {};
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter); // a label's own
    QTest::newRow("unwrapped") << QStringLiteral("\u25CF  ADMIN") << QSize(80, 20) << left
                               << QStringLiteral("color: #F59E0B; font-size: 11px; font-weight: 700; letter-spacing: 0.5px;") << none
                               << false;
    // Where centred text starts depends on whether the three trailing spaces count towards its
    // width.
    QTest::newRow("unwrapped, centred, trailing spaces") << QStringLiteral("Gaming   ") << QSize(120, 24)
                                                         << int(Qt::AlignCenter) << QString() << none << false;
    QTest::newRow("unwrapped, underlined") << QStringLiteral("Details") << QSize(60, 24) << left
                                           << QStringLiteral("color: #A3A3A3; font-size: 12px; text-decoration: underline;")
                                           << none << false;
    QTest::newRow("underlined, wrapped") << QStringLiteral("Read the details of this tweak") << QSize(90, 60) << left
                                         << QStringLiteral("text-decoration: underline;") << none << true;
    QTest::newRow("unwrapped, wider than the room") << words << QSize(100, 24) << left << QString() << none << false;
    QTest::newRow("unwrapped, a line break") << QStringLiteral("two\nlines") << QSize(100, 50) << left << QString() << none << false;
    QTest::newRow("one line, room to spare") << QStringLiteral("Disable Game DVR") << QSize(300, 60) << left << QString() << none << true;
    // A height of 0 asks the test to use the label's own heightForWidth, here for a width of 160.
    QTest::newRow("wrapped, as tall as it needs") << words << QSize(160, 0) << left << QString() << none << true;
    QTest::newRow("a line break and a tab") << QStringLiteral("First line\nsecond\tline, wrapped at the end of it")
                                            << QSize(150, 90) << left << QString() << none << true;
    QTest::newRow("centred, at the top") << words << QSize(220, 120) << int(Qt::AlignHCenter | Qt::AlignTop) << QString() << none << true;
    QTest::newRow("at the bottom") << words << QSize(220, 120) << int(Qt::AlignLeft | Qt::AlignBottom) << QString() << none << true;
    QTest::newRow("less room than lines") << words << QSize(120, 30) << left << QString() << none << true;
    QTest::newRow("a word wider than the room") << QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies") << QSize(90, 60)
                                                << left << QString() << none << true;
    QTest::newRow("a card's description") << words << QSize(260, 0) << left
                                          << QStringLiteral("background: transparent; color: #A3A3A3; font-size: 12px;") << none << true;
    // The height is fixed before this change runs and is not worked out again. Margin and indent
    // then take 2 * 3 + 9 = 15 of the 200 pixels, so the text must be laid out for 185 within the
    // old height.
    QTest::newRow("margin and indent") << words << QSize(200, 0) << left << QString() << Change([](QLabel &l) {
        l.setMargin(3);
        l.setIndent(9);
    }) << true;
    QTest::newRow("text changed after a paint") << words << QSize(200, 80) << left << QString()
                                                << Change([](QLabel &l) { l.setText(QStringLiteral("Shorter now.")); }) << true;
    QTest::newRow("font changed after a paint") << words << QSize(200, 120) << left
                                                << QStringLiteral("font-size: 12px;")
                                                << Change([](QLabel &l) { l.setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;")); }) << true;
    // Only the width changes, from 300 to 140, so lines broken for the first paint no longer fit
    // the second.
    QTest::newRow("narrower after a paint") << words << QSize(300, 100) << left << QString()
                                            << Change([](QLabel &l) { l.resize(140, l.height()); }) << true;
}

void TestWrapLabel::keptLinesPaintAsALabelDoes()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    QFETCH(int, alignment);
    QFETCH(QString, sheet);
    QFETCH(Change, change);
    QFETCH(bool, wrap);
    WrapLabel kept(text);
    QLabel plain(text);
    for (QLabel *label : {static_cast<QLabel *>(&kept), &plain}) {
        label->setWordWrap(wrap);
        label->setAlignment(Qt::Alignment(alignment));
        label->setStyleSheet(sheet);
        // The sheet's font has to be in force before heightForWidth is asked on the next line, or
        // a row with height 0 could be sized for the wrong font.
        label->ensurePolished();
        label->resize(size.width(), size.height() > 0 ? size.height() : label->heightForWidth(size.width()));
    }
    // This first grab also makes the label lay out and paint its text, so the change below meets a
    // label that has already painted. In rows whose change does nothing, the second comparison
    // checks that painting again gives the same picture.
    QCOMPARE(kept.grab().toImage(), plain.grab().toImage());
    change(kept);
    change(plain);
    QCOMPARE(kept.grab().toImage(), plain.grab().toImage());
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestWrapLabel)
#include "tst_wrap_label.moc"
