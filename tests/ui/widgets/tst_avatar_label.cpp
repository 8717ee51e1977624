#include "ui/widgets/avatar_label.h"
#include "ui/widgets/profile_chip.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A loopback picture server: known paths answer at once, "/stall" never answers.
class PictureServer : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
    };

    PictureServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void set(const QString &path, const Answer &answer) { m_answers.insert(path, answer); }
    QStringList requested;
    QList<QByteArray> userAgents;

private:
    void serve(QTcpSocket *socket)
    {
        const QByteArray head = socket->readAll();
        const QList<QByteArray> lines = head.split('\n');
        const QString path = QString::fromLatin1(lines.value(0).split(' ').value(1));
        requested << path;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                userAgents << line.mid(11).trimmed();
        }
        if (path == QLatin1String("/stall"))
            return;
        const Answer answer = m_answers.value(path, Answer{404, "missing"});
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\nContent-Length: "
                      + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n" + answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QMap<QString, Answer> m_answers;
};

QByteArray png(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QColor centre(const QLabel &label)
{
    const QImage image = label.pixmap().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The avatar's letter disc, the picture download with its failure and
// staleness rules, and the profile chip that fills one.
class TestAvatarLabel final : public QObject
{
    Q_OBJECT

private slots:
    void letterDisc_data();
    void letterDisc();
    void initialOfName_data();
    void initialOfName();
    void makeCircularKeepsTheMiddle();
    void pictureReplacesTheLetter();
    void failedDownloadsKeepTheLetter_data();
    void failedDownloadsKeepTheLetter();
    void onlyTheLatestCallCounts();
    void loadWithoutAddressAbortsTheDownload();
    void destroyedWhileDownloading();
    void chipShowsTheUser_data();
    void chipShowsTheUser();
};

void TestAvatarLabel::letterDisc_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("radius");
    QTest::addColumn<QString>("font");
    QTest::newRow("lower case at 40") << 40 << "a" << "A" << "border-radius: 20px" << "font-size: 16px";
    QTest::newRow("empty shows ?") << 40 << "" << "?" << "border-radius: 20px" << "font-size: 16px";
    QTest::newRow("accented word at 72") << 72 << "élodie" << "É" << "border-radius: 36px" << "font-size: 30px";
    QTest::newRow("small size keeps 12px font") << 20 << "z" << "Z" << "border-radius: 10px" << "font-size: 12px";
}

void TestAvatarLabel::letterDisc()
{
    QFETCH(int, size);
    QFETCH(QString, letter);
    QFETCH(QString, shown);
    QFETCH(QString, radius);
    QFETCH(QString, font);
    AvatarLabel avatar(size);
    QCOMPARE(avatar.text(), QString("?"));
    QCOMPARE(avatar.size(), QSize(size, size));
    avatar.load_url(QString(), letter);
    QCOMPARE(avatar.text(), shown);
    QVERIFY(avatar.pixmap().isNull());
    QVERIFY(!avatar.downloading());
    QVERIFY(avatar.styleSheet().contains("background: #5865F2"));
    QVERIFY(avatar.styleSheet().contains(radius));
    QVERIFY(avatar.styleSheet().contains(font));
}

void TestAvatarLabel::initialOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initial");
    QTest::newRow("plain") << "bob" << "b";
    QTest::newRow("punctuation first") << "!!Bob" << "B";
    QTest::newRow("digit") << "  42x" << "4";
    QTest::newRow("cyrillic") << "«Иван»" << "И";
    QTest::newRow("no letter") << "!!! ..." << "?";
    QTest::newRow("empty") << "" << "?";
}

void TestAvatarLabel::initialOfName()
{
    QFETCH(QString, name);
    QFETCH(QString, initial);
    QCOMPARE(AvatarLabel::initial_of(name), initial);
}

void TestAvatarLabel::makeCircularKeepsTheMiddle()
{
    // 100 x 50 in bands: red below x 30, green to 70, blue beyond.
    QImage image(100, 50, QImage::Format_ARGB32);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 50; ++y)
            image.setPixelColor(x, y, x < 30 ? Qt::red : (x < 70 ? Qt::green : Qt::blue));
    const QImage round = make_circular(QPixmap::fromImage(image), 40).toImage();
    QCOMPARE(round.size(), QSize(40, 40));
    // Scaled to 80 x 40 (bands end at 24 and 56), shifted left by 20.
    QCOMPARE(round.pixelColor(1, 20), QColor(Qt::red));
    QCOMPARE(round.pixelColor(20, 20), QColor(Qt::green));
    QCOMPARE(round.pixelColor(38, 20), QColor(Qt::blue));
    QCOMPARE(round.pixelColor(0, 0).alpha(), 0); // outside the circle
}

void TestAvatarLabel::pictureReplacesTheLetter()
{
    PictureServer server;
    server.set("/me.png", {200, png(64, 64, Qt::red)});
    AvatarLabel avatar(40);
    QSignalSpy done(&avatar, &AvatarLabel::download_done);
    avatar.load_url(server.url("/me.png"), "m");
    QCOMPARE(avatar.text(), QString("M"));
    QVERIFY(avatar.downloading());
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().first().toBool(), true);
    QVERIFY(avatar.text().isEmpty());
    QCOMPARE(avatar.pixmap().size(), QSize(40, 40));
    QCOMPARE(centre(avatar), QColor(Qt::red));
    QVERIFY(avatar.styleSheet().contains("background: transparent"));
    QCOMPARE(server.userAgents, QList<QByteArray>{AvatarLabel::USER_AGENT});
}

void TestAvatarLabel::failedDownloadsKeepTheLetter_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("404") << "/gone.png" << 404 << QByteArray("not here");
    QTest::newRow("not an image") << "/text.png" << 200 << QByteArray("<html>hello</html>");
    QTest::newRow("empty body") << "/empty.png" << 200 << QByteArray();
    QTest::newRow("server error with picture") << "/err.png" << 500 << png(8, 8, Qt::red);
}

void TestAvatarLabel::failedDownloadsKeepTheLetter()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    PictureServer server;
    server.set(path, {status, body});
    AvatarLabel avatar(40);
    QSignalSpy done(&avatar, &AvatarLabel::download_done);
    avatar.load_url(server.url(path), "k");
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().first().toBool(), false);
    QCOMPARE(avatar.text(), QString("K"));
    QVERIFY(avatar.pixmap().isNull());
    QVERIFY(!avatar.downloading());
}

void TestAvatarLabel::onlyTheLatestCallCounts()
{
    PictureServer server;
    server.set("/blue.png", {200, png(40, 40, Qt::blue)});
    AvatarLabel avatar(40);
    QSignalSpy done(&avatar, &AvatarLabel::download_done);
    avatar.load_url(server.url("/stall"), "a");
    QTRY_VERIFY(server.requested.contains("/stall"));
    avatar.load_url(server.url("/blue.png"), "b");
    QVERIFY(done.wait(5000));
    QCOMPARE(done.count(), 1);
    QCOMPARE(centre(avatar), QColor(Qt::blue));
    QCOMPARE(avatar.pending_url(), server.url("/blue.png"));
    // The aborted first download never comes back to change the picture.
    QTest::qWait(50);
    QCOMPARE(done.count(), 1);
    QCOMPARE(centre(avatar), QColor(Qt::blue));
}

void TestAvatarLabel::loadWithoutAddressAbortsTheDownload()
{
    PictureServer server;
    AvatarLabel avatar(40);
    QSignalSpy done(&avatar, &AvatarLabel::download_done);
    avatar.load_url(server.url("/stall"), "a");
    QTRY_VERIFY(server.requested.contains("/stall"));
    avatar.load_url(QString(), "z");
    QVERIFY(!avatar.downloading());
    QCOMPARE(avatar.text(), QString("Z"));
    QTest::qWait(50);
    QCOMPARE(done.count(), 0);
    QCOMPARE(server.requested.size(), 1);
}

void TestAvatarLabel::destroyedWhileDownloading()
{
    PictureServer server;
    auto avatar = std::make_unique<AvatarLabel>(40);
    avatar->load_url(server.url("/stall"), "a");
    QTRY_VERIFY(server.requested.contains("/stall"));
    const int replies = AvatarLabel::network_manager()->findChildren<QNetworkReply *>().size();
    QVERIFY(replies >= 1);
    avatar.reset(); // the running download goes with its label
    QTRY_COMPARE(AvatarLabel::network_manager()->findChildren<QNetworkReply *>().size(), replies - 1);
}

void TestAvatarLabel::chipShowsTheUser_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<QString>("shownSub");
    QTest::addColumn<QString>("letter");
    QTest::newRow("all empty is nobody") << "" << "" << "Guest" << "Not signed in" << "?";
    QTest::newRow("with handle") << "Ann Lee" << "ann" << "Ann Lee" << "@ann" << "A";
    QTest::newRow("punctuation before the name") << "!!bob" << "" << "!!bob" << "Signed in" << "B";
}

void TestAvatarLabel::chipShowsTheUser()
{
    QFETCH(QString, name);
    QFETCH(QString, username);
    QFETCH(QString, shownName);
    QFETCH(QString, shownSub);
    QFETCH(QString, letter);
    ProfileChip chip;
    QCOMPARE(chip.objectName(), QString("ProfileChip"));
    QCOMPARE(chip.name_label()->text(), QString("Guest"));
    QCOMPARE(chip.sub_label()->text(), QString("Not signed in"));
    chip.set_user(name, username);
    QCOMPARE(chip.name_label()->text(), shownName);
    QCOMPARE(chip.sub_label()->text(), shownSub);
    QCOMPARE(chip.avatar()->text(), letter);
    QVERIFY(!chip.avatar()->downloading());
    QCOMPARE(chip.height(), 56);
    QVERIFY(chip.width() >= 180);
    // Signing out leaves nobody, never a guest who is "signed in".
    chip.set_user(QString());
    QCOMPARE(chip.name_label()->text(), QString("Guest"));
    QCOMPARE(chip.sub_label()->text(), QString("Not signed in"));
    QCOMPARE(chip.avatar()->text(), QString("?"));
}

QTEST_MAIN(TestAvatarLabel)
#include "tst_avatar_label.moc"
