#include "auth/sign_in_pages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace sign_in_pages;

class TestSignInPages final : public QObject
{
    Q_OBJECT

private slots:
    void fillPoints_data();
    void fillPoints();
    void closingScriptOnceAtTheEnd();
    void fixedPagesAreCompleteDocuments();
    void filledPageRendersInABrowser();
};

void TestSignInPages::fillPoints_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QVariant>("avatar");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownHandle");
    QTest::addColumn<QString>("imgTag");
    QTest::newRow("empty values") << "" << "" << QVariant() << "Discord User" << "@user"
                                  << "<img id=\"avatar\" alt=\"Discord profile picture\" src=\"\">";
    QTest::newRow("markup is text") << "<b>Tom & Jerry</b>" << "tom" << QVariant("https://a/b.png")
                                    << "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;" << "@tom"
                                    << "<img id=\"avatar\" alt=\"Discord profile picture\" src=\"https://a/b.png\">";
    QTest::newRow("handle keeps one @") << "N" << "@nelly" << QVariant("https://a/b.png?x=1&y=\"2\"") << "N" << "@nelly"
                                        << "<img id=\"avatar\" alt=\"Discord profile picture\" src=\"https://a/b.png?x=1&amp;y=&quot;2&quot;\">";
    QTest::newRow("quotes escaped") << "O'Neil \"Q\"" << "o'n" << QVariant() << "O&#x27;Neil &quot;Q&quot;" << "@o&#x27;n"
                                    << "<img id=\"avatar\" alt=\"Discord profile picture\" src=\"\">";
}

void TestSignInPages::fillPoints()
{
    QFETCH(QString, name);
    QFETCH(QString, username);
    QFETCH(QVariant, avatar);
    QFETCH(QString, shownName);
    QFETCH(QString, shownHandle);
    QFETCH(QString, imgTag);
    const QString page = build_success_html(name, username, avatar.isValid() ? std::optional<QString>(avatar.toString()) : std::nullopt);
    QVERIFY(page.contains("<div id=\"name\">" + shownName + "</div>"));
    QVERIFY(page.contains("<div id=\"username\">" + shownHandle + "</div>"));
    QCOMPARE(page.count("<img id=\"avatar\""), 1);
    QVERIFY2(page.contains(imgTag), qPrintable(page.mid(page.indexOf("<img"), 120)));
    QVERIFY(!page.contains("Verified Discord User"));
    QVERIFY(!page.contains(">@verified<"));
}

void TestSignInPages::closingScriptOnceAtTheEnd()
{
    const QString closing = "<script>setTimeout(function(){try{window.close()}catch(e){}}, 3200);</script></body>";
    const QString page = build_success_html("a", "b", std::nullopt);
    QCOMPARE(page.count(closing), 1);
    QVERIFY(page.trimmed().endsWith(closing + "\n</html>"));
    QCOMPARE(SUCCESS_TEMPLATE.count("</body>"), 1);
    QVERIFY(!SUCCESS_TEMPLATE.contains("window.close"));
}

void TestSignInPages::fixedPagesAreCompleteDocuments()
{
    for (const QString &page : {WAIT_HTML, CANCEL_HTML, SUCCESS_TEMPLATE}) {
        QVERIFY(page.startsWith("<!DOCTYPE html>"));
        QVERIFY(page.trimmed().endsWith("</html>"));
        QVERIFY(page.contains("charset="));
    }
    QVERIFY(WAIT_HTML.contains("<title>Signing in…</title>"));
    QVERIFY(WAIT_HTML.contains("Completing Discord login…"));
    QVERIFY(CANCEL_HTML.contains("<title>Cancelled — TOVIK'S OPTIMIZER</title>"));
    QVERIFY(CANCEL_HTML.contains("No account was connected.<br>You can close this tab safely."));
    // Only the success page reaches outside, and only for its font.
    QVERIFY(!WAIT_HTML.contains("http"));
    QVERIFY(!CANCEL_HTML.contains("https:"));
    QVERIFY(SUCCESS_TEMPLATE.contains("font-family:Inter,Arial,sans-serif"));
}

// Headless Chromium loads the filled page from a file (no network: every host
// name fails to resolve, as when the font service cannot be reached) and dumps
// the DOM after its scripts ran.
void TestSignInPages::filledPageRendersInABrowser()
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        QSKIP("chromium is not installed");
    QTemporaryDir dir;
    QTemporaryDir profile;

    // A real picture, addressed with a query holding "&".
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    QFile image(dir.filePath("face.png"));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write(png);
    image.close();
    const QString avatar = QUrl::fromLocalFile(image.fileName()).toString() + "?size=256&v=1";

    QFile page(dir.filePath("toviks_discord_success.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(build_success_html("Ann <b>&</b> Co", "ann", avatar).toUtf8());
    page.close();

    QStringList args{"--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile.path(),
                     "--host-resolver-rules=MAP * ~NOTFOUND", "--allow-file-access-from-files",
                     "--virtual-time-budget=2000", "--dump-dom", QUrl::fromLocalFile(page.fileName()).toString()};
    if (geteuid() == 0)
        args.prepend("--no-sandbox");
    QProcess browser;
    browser.start(chromium, args);
    QVERIFY(browser.waitForFinished(60000));
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    QVERIFY2(dom.contains("</html>"), qPrintable(browser.readAllStandardError().right(2000)));

    QVERIFY2(dom.contains("<div id=\"name\">Ann &lt;b&gt;&amp;&lt;/b&gt; Co</div>"), qPrintable(dom.right(1500)));
    QVERIFY(dom.contains("<div id=\"username\">@ann</div>"));
    QVERIFY(!dom.contains("<b>&amp;</b>"));
    // The picture loaded, so the placeholder did not replace it.
    QVERIFY2(dom.contains(QString("src=\"") + QString(avatar).replace("&", "&amp;") + "\""), qPrintable(dom.right(1500)));
    QVERIFY(dom.contains("You're connected"));

    // Without a picture the placeholder takes over.
    QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
    page.write(build_success_html("", "", std::nullopt).toUtf8());
    page.close();
    browser.start(chromium, args);
    QVERIFY(browser.waitForFinished(60000));
    const QString bare = QString::fromUtf8(browser.readAllStandardOutput());
    QVERIFY(bare.contains("<div id=\"name\">Discord User</div>"));
    QVERIFY(bare.contains("<div id=\"username\">@user</div>"));
    QVERIFY2(bare.contains("src=\"data:image/svg+xml,"), qPrintable(bare.right(1500)));
}

QTEST_GUILESS_MAIN(TestSignInPages)
#include "tst_sign_in_pages.moc"
