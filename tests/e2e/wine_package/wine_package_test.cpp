// The Windows packages as a user meets them, under Wine in one fresh prefix:
// the MSI installed silently (files, Start-menu shortcut, Add/Remove Programs
// entry), the installed window started from a read-only program folder (a
// read-only bind mount stands in for Program Files' rights) to switch a
// registry tweak on and off, its data in the user's and the PC's data folders,
// the console's text, the PC's folder guarded against standard users (its
// access list, a planted folder moved aside, a standard run kept in the
// user's folder), an upgrade by a newer MSI, the uninstall and what it
// leaves; then the portable zip, which keeps everything beside itself.

#include "../wine/wine_session.h"
#include "support/probe_driver.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

namespace {

using D = ProbeDriver;

const QString GameBar = QStringLiteral("HKCU\\Software\\Microsoft\\GameBar");
const QString Uninstall = QStringLiteral("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesBelow(const QString &dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

// What a terminal shows, without its control sequences.
QString plainScreen(QString text)
{
    static const QRegularExpression escapes(QStringLiteral("\x1b\\[[?0-9;]*[A-Za-z]|\x1b\\][^\x07]*\x07|\r"));
    return text.remove(escapes);
}

} // namespace

class WinePackages final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void msiInstallsSilently();
    void installedWindowWorksFromReadOnlyFolder();
    void consoleShowsText();
    void machineFolderIsGuarded();
    void newerMsiReplacesOlder();
    void uninstallLeavesUsersData();
    void portableZipKeepsDataBeside();

private:
    QString driveC(const QString &path = {}) const { return QDir(m_wine->prefix()).filePath("drive_c/" + path); }
    QString installDir() const { return driveC("Program Files/Toviks Optimizer"); }
    QString machineData() const { return driveC("ProgramData/Toviks Optimizer"); }
    QString userData() const;
    QString shortcut() const;
    WineSession::Run msiexec(const QStringList &arguments) const;
    /// Our entries below the Uninstall key: product code -> DisplayVersion, Publisher.
    QMap<QString, QStringList> uninstallEntries() const;
    WineSession::Run console(const QString &commandLine) const;
    /// The folder's owner and access list in SDDL, read back by the Win32 API.
    QString sddl(const QString &windowsPath) const;

    QString m_version;
    QString m_newerVersion;
    QString m_packages;
    QTemporaryDir m_work;
    std::unique_ptr<WineSession> m_wine;
    QProcess m_wm;
};

void WinePackages::initTestCase()
{
    const QString bin = qEnvironmentVariable("TOVIK_WINDOWS_BIN");
    const QString wine64 = qEnvironmentVariable("TOVIK_WINE64");
    if (!QFile::exists(bin + "/toviks-optimizer.exe"))
        QSKIP("Wine test not run: no Windows build (run scripts/build-windows.sh first)");
    if (wine64.isEmpty() || !QFile::exists(wine64))
        QSKIP("Wine test not run: wine64 is not installed");
    for (const char *tool : {"wixl", "zip", "unzip", "xdotool", "script"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(QStringLiteral("Wine test not run: %1 is not installed").arg(tool)));
    }
    m_version = qEnvironmentVariable("TOVIK_VERSION");
    QVERIFY(!m_version.isEmpty());
    const QStringList parts = m_version.split('.');
    m_newerVersion = QStringLiteral("%1.%2.%3").arg(parts.value(0), parts.value(1)).arg(parts.value(2).toInt() + 1);

    // Both versions' packages from the same build, by the script users run.
    QElapsedTimer clock;
    clock.start();
    m_packages = m_work.filePath("packages");
    for (const QString &version : {m_version, m_newerVersion}) {
        QProcess script;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WIN_BUILD_DIR", QFileInfo(bin).absolutePath());
        env.insert("PACKAGE_DIR", m_packages + "/" + version);
        env.insert("TOVIK_PACKAGE_VERSION", version);
        if (version != m_version)
            env.insert("TOVIK_PACKAGE_ONLY", "msi");
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start("bash", {qEnvironmentVariable("TOVIK_SOURCE_DIR") + "/scripts/package-windows.sh"});
        QVERIFY(script.waitForFinished(240000));
        QVERIFY2(script.exitCode() == 0, script.readAll().constData());
    }
    qInfo("packages made in %lld ms", clock.elapsed());
    const QString sums = readAll(m_packages + "/" + m_version + "/SHA256SUMS");
    QVERIFY2(sums.contains(QStringLiteral("toviks-optimizer-%1-win64.zip").arg(m_version)), qPrintable(sums));
    QVERIFY2(sums.contains(QStringLiteral("toviks-optimizer-%1-win64.msi").arg(m_version)), qPrintable(sums));

    m_wine = std::make_unique<WineSession>(wine64, QString());
    QString error;
    QVERIFY2(m_wine->prepare(&error), qPrintable(error));
    if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
        m_wm.start("openbox", {});
        QTest::qWait(500);
    }
}

void WinePackages::cleanupTestCase()
{
    if (m_wine)
        m_wine->stop();
    if (m_wm.state() != QProcess::NotRunning) {
        m_wm.kill();
        m_wm.waitForFinished(2000);
    }
}

QString WinePackages::userData() const
{
    const QDir users(driveC("users"));
    for (const QString &user : users.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = users.filePath(user + "/AppData/Local/Toviks Optimizer");
        if (QFileInfo(users.filePath(user + "/AppData/Local")).isDir() && user != "Public")
            return dir;
    }
    return {};
}

// Windows puts the shortcut of a per-machine package (ALLUSERS=1, checked in
// the package's tables) in the common Start menu; Wine 8's installer puts it
// in the installing user's whatever ALLUSERS says.
QString WinePackages::shortcut() const
{
    const QString name = "Microsoft/Windows/Start Menu/Programs/TOVIK'S OPTIMIZER.lnk";
    const QString common = driveC("ProgramData/" + name);
    if (QFile::exists(common))
        return common;
    const QString user = QFileInfo(userData()).absolutePath() + "/../Roaming/" + name;
    return QFile::exists(user) ? QFileInfo(user).absoluteFilePath() : QString();
}

WineSession::Run WinePackages::msiexec(const QStringList &arguments) const
{
    const WineSession::Run r = m_wine->run(QStringList{"msiexec"} + arguments, 180000);
    // msiexec hands the work to the installer service; it is done when the
    // prefix's processes have all ended.
    QProcess wait;
    wait.setProcessEnvironment(m_wine->environment());
    wait.start(QFileInfo(qEnvironmentVariable("TOVIK_WINE64")).dir().filePath("wineserver"), {"-w"});
    wait.waitForFinished(120000);
    return r;
}

QMap<QString, QStringList> WinePackages::uninstallEntries() const
{
    QMap<QString, QStringList> entries;
    const WineSession::Run r = m_wine->run({"reg", "query", Uninstall, "/s"}, 60000);
    QString key;
    QStringList values;
    bool ours = false;
    const auto flush = [&] {
        if (ours)
            entries.insert(key, values);
    };
    for (const QString &line : r.output.split('\n')) {
        const QString text = line.trimmed();
        if (text.startsWith("HKEY_")) {
            flush();
            key = text.section('\\', -1);
            values = {QString(), QString()};
            ours = false;
            continue;
        }
        const QStringList cells = text.split(QRegularExpression("\\s{4}"));
        if (cells.size() < 3)
            continue;
        if (cells[0] == "DisplayName" && cells[2] == "TOVIK'S OPTIMIZER")
            ours = true;
        if (cells[0] == "DisplayVersion")
            values[0] = cells[2];
        if (cells[0] == "Publisher")
            values[1] = cells[2];
    }
    flush();
    return entries;
}

void WinePackages::msiInstallsSilently()
{
    const QString msi = QStringLiteral("%1/%2/toviks-optimizer-%2-win64.msi").arg(m_packages, m_version);
    const WineSession::Run r = msiexec({"/i", WineSession::windows_path(msi), "/qn"});
    QVERIFY2(r.finished && r.exit_code == 0, qPrintable(r.output));

    QVERIFY(QFile::exists(installDir() + "/toviks-optimizer.exe"));
    QVERIFY(QFile::exists(installDir() + "/toviks-cli.exe"));
    QVERIFY(QFile::exists(installDir() + "/assets/fonts/Inter-Regular.otf"));
    // The installed form: no marker, so no data beside the program.
    QVERIFY(!QFile::exists(installDir() + "/portable.txt"));

    // Per machine: ALLUSERS=1, so that Windows resolves ProgramMenuFolder, the
    // shortcut's folder, to the Start menu of all users.
    QProcess tables;
    tables.start("msiinfo", {"export", msi, "Property"});
    QVERIFY(tables.waitForFinished(30000));
    const QString properties = QString::fromUtf8(tables.readAll()).remove('\r');
    QVERIFY2(properties.split('\n').contains("ALLUSERS\t1"), qPrintable("not per machine: " + properties));
    tables.start("msiinfo", {"export", msi, "Shortcut"});
    QVERIFY(tables.waitForFinished(30000));
    const QStringList shortcutRow =
        QString::fromUtf8(tables.readAll()).remove('\r').split('\n').filter("ProgramShortcut").value(0).split('\t');
    QCOMPARE(shortcutRow.value(1), QString("ProgramMenuFolder"));

    const QString link = shortcut();
    QVERIFY2(!link.isEmpty(), "no Start-menu shortcut");
    QFile file(link);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.contains("toviks-optimizer.exe")
                 || bytes.contains(QByteArray::fromRawData(reinterpret_cast<const char *>(u"toviks-optimizer.exe"), 40)),
             "the shortcut does not point at the program");

    const QMap<QString, QStringList> entries = uninstallEntries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first(), QStringList({m_version, "Tovik"}));
}

void WinePackages::installedWindowWorksFromReadOnlyFolder()
{
    if (!QFile::exists(installDir() + "/toviks-optimizer.exe"))
        QSKIP("not installed");
    // The wine server opens the files, so it must start inside the namespace
    // that mounts the program folder read-only: none may be running before.
    m_wine->stop();
    const QString probe = m_work.filePath("probe.json");
    QProcess program;
    ProbeDriver ui(probe, &program);
    QProcessEnvironment env = m_wine->environment();
    env.insert("TOVIK_UI_PROBE", WineSession::windows_path(probe));
    env.insert("WINEDIR", installDir());
    env.insert("WINE64", qEnvironmentVariable("TOVIK_WINE64"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(m_work.filePath("installed-output.txt"));
    // Read-only, as Program Files is for a standard user: anything the
    // program tried to write there fails.
    const QString mountAndRun = R"(mount --bind "$WINEDIR" "$WINEDIR" && mount -o remount,bind,ro "$WINEDIR" "$WINEDIR" )"
                                R"(&& ! touch "$WINEDIR/.probe" 2>/dev/null && echo read-only && )"
                                R"(exec "$WINE64" "C:\\Program Files\\Toviks Optimizer\\toviks-optimizer.exe")";
    program.start("unshare", {"-m", "--propagation", "private", "sh", "-c", mountAndRun});
    QVERIFY(program.waitForStarted(20000));
    const auto end = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
        m_wine->stop();
    });

    QVERIFY2(ui.wait_for(D::by_text("Continue as guest"), 120000),
             qPrintable("the login page did not appear: " + readAll(m_work.filePath("installed-output.txt"))));
    QVERIFY(readAll(m_work.filePath("installed-output.txt")).contains("read-only"));
    QVERIFY(ui.click_match(D::by_text("Continue as guest"), 30000));
    QVERIFY2(ui.click_match(D::by_text("Open tweaks  →"), 30000), "the welcome page did not appear");
    QVERIFY2(ui.wait_for(D::by_tooltip("Tweaks"), 60000), "the main window did not open");
    QTest::qWait(800);
    QVERIFY(ui.click_match(D::by_tooltip("Tweaks"), 30000));
    QVERIFY2(ui.wait_for(D::by_name("TweakSearch"), 60000), "the tweaks page did not open");

    const std::optional<QString> before = m_wine->reg_value(GameBar, "AutoGameModeEnabled");
    QVERIFY(ui.click_match(D::by_name("TweakSearch"), 30000));
    QProcess::execute("xdotool", {"key", "ctrl+a", "BackSpace"});
    QProcess::execute("xdotool", {"type", "--delay", "40", "Enable Windows Game Mode"});
    QVERIFY2(ui.wait_gone(D::by_text("Disable Game DVR / Background Recording"), 20000), "the search did not filter");
    const D::Match usable = [](const D::Widget &w) {
        return w.value("name").toString() == "ToggleSwitch" && w.value("enabled").toBool();
    };
    QVERIFY(ui.click_in_card("Enable Windows Game Mode", usable, 60000));
    QVERIFY2(ui.wait_for(D::by_text("Applied"), 60000), "the card does not show Applied");
    QCOMPARE(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), std::optional<QString>("0x1"));
    ui.wait_gone(D::by_class("NotificationBanner"), 20000);
    QVERIFY(ui.click_in_card("Enable Windows Game Mode", usable, 60000));
    QVERIFY2(ui.wait_gone(D::by_text("Applied"), 60000), "the card still shows Applied");
    QTRY_COMPARE_WITH_TIMEOUT(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), before, 20000);

    QProcess::execute("wmctrl", {"-c", "TOVIK'S OPTIMIZER"});
    QVERIFY2(program.waitForFinished(30000), "the program did not end when its window closed");
    QCOMPARE(program.exitCode(), 0);

    // Each user's files in their local data folder, the journal and backups in
    // the PC's, nothing beside the program.
    QVERIFY2(QFile::exists(userData() + "/config/settings.json"), qPrintable(filesBelow(userData()).join(", ")));
    QVERIFY(!QDir(userData() + "/logs").entryList({"*.log"}, QDir::Files).isEmpty());
    QVERIFY(QFile::exists(machineData() + "/journal/journal.db"));
    QVERIFY(!QDir(machineData() + "/backups").entryList({"*.json"}, QDir::Files).isEmpty());
    QCOMPARE(filesBelow(installDir()).filter(QRegularExpression("^(config|logs|journal|backups)/")), QStringList());
}

WineSession::Run WinePackages::console(const QString &commands) const
{
    // A batch file (cmd reads its own quoting there) in a pseudo-terminal of
    // its own (script), so that Wine gives the program a real console: text
    // reaches it through the console, not through a pipe.
    const QString batch = m_work.filePath("console.cmd");
    QFile file(batch);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(commands.toLatin1().replace("\n", "\r\n"));
    file.close();
    QProcess terminal;
    QProcessEnvironment env = m_wine->environment();
    env.insert("LANG", "C.UTF-8");
    env.insert("WINE64", qEnvironmentVariable("TOVIK_WINE64"));
    env.insert("BATCH", WineSession::windows_path(batch));
    terminal.setProcessEnvironment(env);
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    terminal.start("script", {"-qec", R"(stty cols 250; "$WINE64" cmd /c "$BATCH")", "/dev/null"});
    WineSession::Run r;
    r.finished = terminal.waitForFinished(120000);
    r.exit_code = terminal.exitCode();
    r.output = plainScreen(QString::fromUtf8(terminal.readAll()));
    return r;
}

void WinePackages::consoleShowsText()
{
    if (!QFile::exists(installDir() + "/toviks-cli.exe"))
        QSKIP("not installed");
    const QString cli = "\"C:\\Program Files\\Toviks Optimizer\\toviks-cli.exe\"";
    // Non-ASCII text as the console shows it, and its code page as it was.
    const WineSession::Run r = console("@echo off\nchcp\n" + cli + " list --category System\nchcp\n");
    QVERIFY2(r.finished && r.exit_code == 0, qPrintable(r.output));
    QVERIFY2(r.output.contains(QString::fromUtf8("Visual Effects → Best Performance")), qPrintable(r.output));
    static const QRegularExpression page("Active code page: (\\d+)");
    QStringList pages;
    for (auto it = page.globalMatch(r.output); it.hasNext();)
        pages << it.next().captured(1);
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages.at(1), pages.at(0));

    // The NUL device is no terminal: nothing is asked, nothing applied.
    const WineSession::Run nul =
        console("@echo off\n" + cli + " apply game_mode_enable < NUL\necho exit-code=%ERRORLEVEL%\n");
    QVERIFY2(nul.output.contains("exit-code=2"), qPrintable(nul.output));
    QVERIFY2(nul.output.contains("no terminal"), qPrintable(nul.output));
    QCOMPARE(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), std::optional<QString>());
}

QString WinePackages::sddl(const QString &windowsPath) const
{
    const WineSession::Run r = m_wine->run({qEnvironmentVariable("TOVIK_FOLDER_TOOL"), "sddl", windowsPath}, 60000);
    return r.finished && r.exit_code == 0 ? r.output.trimmed().split('\n').last().trimmed() : QString();
}

namespace {

// The SIDs of an SDDL's allow entries whose rights change the folder. Read
// and execute (0x1200a9, FR, FX) do not; anything else counts.
QStringList writers(const QString &sddl)
{
    QStringList found;
    static const QRegularExpression ace("\\(A;[^;]*;([^;]*);[^;]*;[^;]*;([^)]*)\\)");
    for (auto it = ace.globalMatch(sddl); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString rights = m.captured(1);
        if (!QStringList{"0x1200a9", "0x120089", "0x1200a0", "FR", "FX", "FRFX"}.contains(rights, Qt::CaseInsensitive))
            found << m.captured(2);
    }
    return found;
}

QString ownerOf(const QString &sddl)
{
    return sddl.section("O:", 1).section(QRegularExpression("[GDS]:"), 0, 0);
}

} // namespace

void WinePackages::machineFolderIsGuarded()
{
    if (!QFile::exists(installDir() + "/toviks-cli.exe"))
        QSKIP("not installed");
    const QString tool = qEnvironmentVariable("TOVIK_FOLDER_TOOL");
    QVERIFY2(QFile::exists(tool), "the folder access tool was not built");
    const QString cli = "C:\\Program Files\\Toviks Optimizer\\toviks-cli.exe";
    const QString folder = "C:\\ProgramData\\Toviks Optimizer";

    // The first elevated run (the installed window above) made the PC's
    // folder: only its owner, SYSTEM and Administrators may change it. Wine
    // keeps no access lists of files: it shows the Unix account as the owner
    // with full control and the mode bits as Everyone's entry, so Everyone
    // stands there for Users.
    const QString made = sddl(folder);
    QVERIFY2(made.contains("D:"), qPrintable(made));
    for (const QString &sid : writers(made))
        QVERIFY2(sid == "SY" || sid == "BA" || sid == ownerOf(made), qPrintable("may change it: " + sid + " in " + made));

    // A folder that lets others write (planted before the program came, or
    // left by an earlier version) is moved aside whole and not used.
    const QString kept = driveC("ProgramData/Toviks Optimizer.before-plant");
    QVERIFY(QDir().rename(machineData(), kept));
    const WineSession::Run planted = m_wine->run({tool, "make", folder, "D:P(A;OICI;FA;;;WD)"}, 60000);
    QVERIFY2(planted.exit_code == 0, qPrintable(planted.output));
    QVERIFY2(writers(sddl(folder)).contains("WD"), qPrintable(sddl(folder)));
    QVERIFY(QDir().mkpath(machineData() + "/journal"));
    QVERIFY(QFile::copy(kept + "/journal/journal.db", machineData() + "/journal/journal.db"));
    {
        QFile mark(machineData() + "/journal/planted.txt");
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.write("a standard user's rows");
    }
    const QByteArray plantedJournal = bytesOf(machineData() + "/journal/journal.db");
    const WineSession::Run applied = m_wine->run({cli, "apply", "--yes", "--no-restore-point", "game_mode_enable"}, 120000);
    QVERIFY2(applied.finished && applied.exit_code == 0, qPrintable(applied.output));
    QVERIFY2(applied.output.contains(folder) && applied.output.contains("Toviks Optimizer.untrusted-")
                 && applied.output.contains("Nothing in it was used or deleted"),
             qPrintable(applied.output));
    const QStringList aside =
        QDir(driveC("ProgramData")).entryList({"Toviks Optimizer.untrusted-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(aside.size(), 1);
    const QString movedTo = driveC("ProgramData/" + aside.first());
    QVERIFY(QFile::exists(movedTo + "/journal/planted.txt"));
    QCOMPARE(bytesOf(movedTo + "/journal/journal.db"), plantedJournal);
    // The fresh folder holds only this run's journal, and its list is the guarded one again.
    QVERIFY(!QFile::exists(machineData() + "/journal/planted.txt"));
    QVERIFY(QFile::exists(machineData() + "/journal/journal.db"));
    QVERIFY(!QDir(machineData() + "/backups").entryList({"*.json"}, QDir::Files).isEmpty());
    const QString fresh = sddl(folder);
    for (const QString &sid : writers(fresh))
        QVERIFY2(sid == "SY" || sid == "BA" || sid == ownerOf(fresh), qPrintable(fresh));
    const WineSession::Run restored = m_wine->run({cli, "restore", "game_mode_enable"}, 120000);
    QVERIFY2(restored.finished && restored.exit_code == 0, qPrintable(restored.output));
    QVERIFY2(!restored.output.contains("untrusted"), qPrintable(restored.output)); // trusted now: stays

    // A standard (not elevated) run: the program's own check says so (a
    // machine-wide tweak is refused with exit 3), and its journal and backups
    // go to the user's folder; the PC's folder is not touched.
    const QStringList machineBefore = filesBelow(machineData());
    const WineSession::Run refused =
        m_wine->run({tool, "standard", cli, "apply", "--yes", "--no-restore-point", "perf_system_responsiveness"}, 120000);
    QVERIFY2(refused.exit_code == 3, qPrintable(refused.output));
    const WineSession::Run standard =
        m_wine->run({tool, "standard", cli, "apply", "--yes", "--no-restore-point", "game_mode_enable"}, 120000);
    QVERIFY2(standard.finished && standard.exit_code == 0, qPrintable(standard.output));
    QCOMPARE(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), std::optional<QString>("0x1"));
    QVERIFY2(QFile::exists(userData() + "/journal/journal.db"), qPrintable(filesBelow(userData()).join(", ")));
    QVERIFY(!QDir(userData() + "/backups").entryList({"*.json"}, QDir::Files).isEmpty());
    const WineSession::Run back = m_wine->run({tool, "standard", cli, "restore", "game_mode_enable"}, 120000);
    QVERIFY2(back.finished && back.exit_code == 0, qPrintable(back.output));
    QCOMPARE(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), std::optional<QString>());
    QCOMPARE(filesBelow(machineData()), machineBefore);
}

void WinePackages::newerMsiReplacesOlder()
{
    if (!QFile::exists(installDir() + "/toviks-optimizer.exe"))
        QSKIP("not installed");
    const QString journal = readAll(machineData() + "/journal/journal.db");
    const QString msi = QStringLiteral("%1/%2/toviks-optimizer-%2-win64.msi").arg(m_packages, m_newerVersion);
    const WineSession::Run r = msiexec({"/i", WineSession::windows_path(msi), "/qn"});
    QVERIFY2(r.finished && r.exit_code == 0, qPrintable(r.output));
    const QMap<QString, QStringList> entries = uninstallEntries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first(), QStringList({m_newerVersion, "Tovik"}));
    QVERIFY(QFile::exists(installDir() + "/toviks-optimizer.exe"));
    QVERIFY(!shortcut().isEmpty());
    // The upgrade leaves the data alone.
    QCOMPARE(readAll(machineData() + "/journal/journal.db"), journal);
    QVERIFY(QFile::exists(userData() + "/config/settings.json"));

    // And the older package does not go over the newer one.
    const QString older = QStringLiteral("%1/%2/toviks-optimizer-%2-win64.msi").arg(m_packages, m_version);
    const WineSession::Run down = msiexec({"/i", WineSession::windows_path(older), "/qn"});
    QVERIFY(down.exit_code != 0);
    QCOMPARE(uninstallEntries().first().first(), m_newerVersion);
}

void WinePackages::uninstallLeavesUsersData()
{
    if (!QFile::exists(installDir() + "/toviks-optimizer.exe"))
        QSKIP("not installed");
    const QString msi = QStringLiteral("%1/%2/toviks-optimizer-%2-win64.msi").arg(m_packages, m_newerVersion);
    const WineSession::Run r = msiexec({"/x", WineSession::windows_path(msi), "/qn"});
    QVERIFY2(r.finished && r.exit_code == 0, qPrintable(r.output));
    QVERIFY(!QFile::exists(installDir() + "/toviks-optimizer.exe"));
    QVERIFY(!QFile::exists(installDir() + "/toviks-cli.exe"));
    QVERIFY(shortcut().isEmpty());
    QCOMPARE(uninstallEntries().size(), 0);
    // The journal and backups (what undoes the changes) and the settings stay.
    QVERIFY(QFile::exists(machineData() + "/journal/journal.db"));
    QVERIFY(!QDir(machineData() + "/backups").entryList({"*.json"}, QDir::Files).isEmpty());
    QVERIFY(QFile::exists(userData() + "/config/settings.json"));

    // Asked for, they go too.
    QVERIFY(msiexec({"/i", WineSession::windows_path(msi), "/qn"}).exit_code == 0);
    const WineSession::Run all = msiexec({"/x", WineSession::windows_path(msi), "/qn", "REMOVEDATA=1"});
    QVERIFY2(all.finished && all.exit_code == 0, qPrintable(all.output));
    QVERIFY(!QFile::exists(installDir() + "/toviks-optimizer.exe"));
    QVERIFY2(!QFileInfo::exists(machineData()), qPrintable(filesBelow(machineData()).join(", ")));
    QVERIFY2(!QFileInfo::exists(userData()), qPrintable(filesBelow(userData()).join(", ")));
    // A folder moved aside as untrusted is someone's to look at: it stays.
    QCOMPARE(QDir(driveC("ProgramData")).entryList({"Toviks Optimizer.untrusted-*"}, QDir::Dirs).size(), 1);
}

void WinePackages::portableZipKeepsDataBeside()
{
    const QString zip = QStringLiteral("%1/%2/toviks-optimizer-%2-win64.zip").arg(m_packages, m_version);
    const QString unpacked = m_work.filePath("portable");
    QCOMPARE(QProcess::execute("unzip", {"-q", zip, "-d", unpacked}), 0);
    const QString root = QStringLiteral("%1/toviks-optimizer-%2-win64").arg(unpacked, m_version);
    QVERIFY(QFile::exists(root + "/portable.txt"));
    const QString cli = WineSession::windows_path(root + "/toviks-cli.exe");
    const QStringList machineBefore = filesBelow(machineData());
    const QStringList userBefore = filesBelow(userData());
    const WineSession::Run applied = m_wine->run({cli, "apply", "--yes", "--no-restore-point", "game_mode_enable"}, 120000);
    QVERIFY2(applied.finished && applied.exit_code == 0, qPrintable(applied.output));
    QCOMPARE(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), std::optional<QString>("0x1"));
    const WineSession::Run restored = m_wine->run({cli, "restore", "game_mode_enable"}, 120000);
    QVERIFY2(restored.finished && restored.exit_code == 0, qPrintable(restored.output));
    QCOMPARE(m_wine->reg_value(GameBar, "AutoGameModeEnabled"), std::optional<QString>());
    QVERIFY(QFile::exists(root + "/journal/journal.db"));
    QVERIFY(!QDir(root + "/backups").entryList({"*.json"}, QDir::Files).isEmpty());
    QVERIFY(QFile::exists(root + "/config/settings.json"));
    QCOMPARE(filesBelow(machineData()), machineBefore);
    QCOMPARE(filesBelow(userData()), userBefore);

    // A portable copy in a folder it cannot write says so (exit 5), never "lock".
    m_wine->stop();
    QProcess readOnly;
    QProcessEnvironment env = m_wine->environment();
    env.insert("ROOT", root);
    env.insert("WINE64", qEnvironmentVariable("TOVIK_WINE64"));
    env.insert("CLI", cli);
    readOnly.setProcessEnvironment(env);
    readOnly.setProcessChannelMode(QProcess::MergedChannels);
    readOnly.start("unshare", {"-m", "--propagation", "private", "sh", "-c",
                               R"(mount --bind "$ROOT" "$ROOT" && mount -o remount,bind,ro "$ROOT" "$ROOT" && )"
                               R"("$WINE64" "$CLI" apply --yes --no-restore-point game_mode_enable; )"
                               R"(code=$?; "${WINE64%/*}/wineserver" -k; exit $code)"});
    QVERIFY(readOnly.waitForFinished(120000));
    const QString output = QString::fromUtf8(readOnly.readAll());
    QCOMPARE(readOnly.exitCode(), 5);
    QVERIFY2(output.contains("cannot write to the folder") && output.contains("move the whole folder"),
             qPrintable(output));
    QVERIFY2(!output.contains("lock"), qPrintable(output));
}

QTEST_MAIN(WinePackages)
#include "wine_package_test.moc"
