#include "ui/widgets/wrap_label.h"

#include <QtTest>

// The sizes a label keeps must always be the ones a plain label would give
// for its text and font now: a stale answer cuts text off or leaves a gap.
class TestWrapLabel final : public QObject
{
    Q_OBJECT

private slots:
    void keptSizesFollowFontAndText();
};

void TestWrapLabel::keptSizesFollowFontAndText()
{
    const QString text = QStringLiteral("Turns off the background service that gathers usage data and sends it on.");
    WrapLabel kept(text);
    QLabel plain(text);
    for (QLabel *label : {static_cast<QLabel *>(&kept), &plain})
        label->setWordWrap(true);
    const auto same = [&] {
        for (int width : {120, 240, 120, 600})
            QCOMPARE(kept.heightForWidth(width), plain.heightForWidth(width));
        QCOMPARE(kept.sizeHint(), plain.sizeHint());
        QCOMPARE(kept.minimumSizeHint(), plain.minimumSizeHint());
    };
    same();
    const int small = kept.heightForWidth(120);

    QFont big = kept.font();
    big.setPixelSize(28);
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
    kept.setContentsMargins(10, 0, 10, 0);
    plain.setContentsMargins(10, 0, 10, 0);
    same();
}

QTEST_MAIN(TestWrapLabel)
#include "tst_wrap_label.moc"
