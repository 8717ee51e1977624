// Where the program keeps what it writes: a portable copy beside itself, an
// installed one in the user's and (elevated) the PC's data folders; which
// PC folder an elevated run may trust; and a folder that cannot be written
// named as such.
#include "platform/data_folder_trust.h"
#include "platform/data_folders.h"
#include "platform/program_root.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(platform::FolderSecurity)

class TestDataFolders final : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void trust_data();
    void trust();
    void overriddenRootHoldsEverything();
    void unwritableFolderIsNamed();
    void sameFolderSameIdentity();
};

void TestDataFolders::resolve_data()
{
    QTest::addColumn<bool>("marker");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("userBase");
    QTest::addColumn<QString>("machineBase");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("machine");
    QTest::addColumn<bool>("portable");
    QTest::addColumn<bool>("shared");
    const QString prog = "C:/Program Files/Toviks Optimizer";
    const QString local = "C:/Users/ann/AppData/Local";
    const QString data = "C:/ProgramData";
    const QString mine = local + "/Toviks Optimizer";
    QTest::newRow("installed, elevated") << false << true << local << data << mine << data + "/Toviks Optimizer"
                                         << false << true;
    // A standard run never writes where an elevated one reads.
    QTest::newRow("installed, standard") << false << false << local << data << mine << mine << false << false;
    QTest::newRow("portable marker") << true << true << local << data << prog << prog << true << false;
    QTest::newRow("portable, standard") << true << false << local << data << prog << prog << true << false;
    // Off Windows (no known folders) everything stays beside the program.
    QTest::newRow("no known folders") << false << true << QString() << QString() << prog << prog << true << false;
    QTest::newRow("no machine folder") << false << true << local << QString() << prog << prog << true << false;
}

void TestDataFolders::resolve()
{
    QFETCH(bool, marker);
    QFETCH(bool, elevated);
    QFETCH(QString, userBase);
    QFETCH(QString, machineBase);
    const platform::DataFolders folders =
        platform::resolve_data_folders("C:/Program Files/Toviks Optimizer", marker, userBase, machineBase, elevated);
    QTEST(folders.user, "user");
    QTEST(folders.machine, "machine");
    QTEST(folders.portable, "portable");
    QTEST(folders.shared_machine, "shared");
}

namespace {

platform::FolderAccessEntry allow(const QString &sid, quint32 mask)
{
    return {sid, mask, true, true};
}

} // namespace

void TestDataFolders::trust_data()
{
    using platform::FolderSecurity;
    namespace sids = platform::sids;
    QTest::addColumn<FolderSecurity>("security");
    QTest::addColumn<QString>("distrust"); // a part of the reason; empty: trusted
    const quint32 all = 0x1f01ff;          // FILE_ALL_ACCESS
    const quint32 readExecute = 0x1200a9;  // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE
    const QString bob = "S-1-5-21-1-2-3-1001";
    const QList<platform::FolderAccessEntry> made{allow(sids::LocalSystem, all), allow(sids::Administrators, all),
                                                  allow(sids::Users, readExecute)};

    QTest::newRow("as made") << FolderSecurity{sids::Administrators, true, true, false, made} << QString();
    QTest::newRow("owned by SYSTEM") << FolderSecurity{sids::LocalSystem, true, true, false, made} << QString();
    // A standard user made it first (squatting): theirs, whatever the list says.
    QTest::newRow("owned by a user") << FolderSecurity{bob, true, true, false, made} << "owned by " + bob;
    QTest::newRow("no access list") << FolderSecurity{sids::Administrators, false, true, false, {}}
                                    << "no access list";
    QTest::newRow("a link") << FolderSecurity{sids::Administrators, true, true, true, made} << "link";
    QTest::newRow("a file") << FolderSecurity{sids::Administrators, true, false, false, made} << "not a folder";
    // What the earlier program granted, and ProgramData's own inherited
    // "create files / folders" for Users: each alone is enough to plant a row.
    const auto with = [&](platform::FolderAccessEntry extra) {
        QList<platform::FolderAccessEntry> entries = made;
        entries.append(extra);
        return FolderSecurity{sids::Administrators, true, true, false, entries};
    };
    QTest::newRow("Users modify") << with(allow(sids::Users, 0x1301bf)) << sids::Users + " may change it";
    QTest::newRow("Users add file") << with(allow(sids::Users, 0x2)) << sids::Users;
    QTest::newRow("Users add subfolder") << with(allow(sids::Users, 0x4)) << sids::Users;
    QTest::newRow("Everyone generic write") << with(allow(sids::Everyone, 0x40000000)) << sids::Everyone;
    QTest::newRow("a user may change the list") << with(allow(bob, 0x40000)) << bob;
    QTest::newRow("a user may delete children") << with(allow(bob, 0x40)) << bob;
    // Reading, a deny and the placeholders for the owner change nothing.
    QTest::newRow("Everyone reads") << with(allow(sids::Everyone, readExecute)) << QString();
    QTest::newRow("deny write to Users") << with({sids::Users, all, false, true}) << QString();
    QTest::newRow("CREATOR OWNER full") << with(allow(sids::CreatorOwner, 0x10000000)) << QString();
    QTest::newRow("unreadable entry") << with({QString(), 0, true, false}) << "does not read";
}

void TestDataFolders::trust()
{
    QFETCH(platform::FolderSecurity, security);
    QFETCH(QString, distrust);
    const QString why =
        platform::folder_distrust(security, {platform::sids::LocalSystem, platform::sids::Administrators});
    if (distrust.isEmpty())
        QVERIFY2(why.isEmpty(), qPrintable(why));
    else
        QVERIFY2(why.contains(distrust), qPrintable(why));
}

void TestDataFolders::overriddenRootHoldsEverything()
{
    QTemporaryDir dir;
    platform::set_program_root(dir.path());
    const platform::DataFolders folders = platform::data_folders();
    platform::set_program_root(QString());
    QCOMPARE(folders.user, QDir(dir.path()).absolutePath());
    QCOMPARE(folders.machine, QDir(dir.path()).absolutePath());
    QVERIFY(folders.portable);
}

void TestDataFolders::unwritableFolderIsNamed()
{
    // A root below a plain file can never be created, whoever runs the test.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString root = dir.filePath("not-a-folder/program");
    platform::set_program_root(root);
    const std::optional<platform::DataFolderProblem> problem = platform::prepare_data_folders();
    platform::set_program_root(QString());
    QVERIFY(problem);
    QCOMPARE(problem->kind, platform::DataFolderProblem::Kind::Portable);
    QCOMPARE(problem->folder, QDir::toNativeSeparators(root));
    const QString text = platform::describe(*problem);
    QVERIFY2(text.contains(QDir::toNativeSeparators(root)), qPrintable(text));
    QVERIFY2(text.contains("move the whole folder"), qPrintable(text));
    QVERIFY(!text.contains("lock"));

    QTemporaryDir writable;
    platform::set_program_root(writable.path());
    QVERIFY(!platform::prepare_data_folders());
    platform::set_program_root(QString());
    // The check leaves nothing behind.
    QCOMPARE(QDir(writable.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestDataFolders::sameFolderSameIdentity()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("a/b")));
    QCOMPARE(platform::folder_identity(dir.filePath("a/b")), platform::folder_identity(dir.filePath("a/./b/")));
    QCOMPARE(platform::folder_identity(dir.filePath("a/b")), platform::folder_identity(dir.filePath("a/b/../b")));
    QVERIFY(platform::folder_identity(dir.filePath("a")) != platform::folder_identity(dir.filePath("a/b")));
}

QTEST_GUILESS_MAIN(TestDataFolders)
#include "tst_data_folders.moc"
