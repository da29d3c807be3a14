/*
 * Runs a FileCollection over temporary folders and checks its lists, change signals, hashes and
 * path rules against what is on disk. Files get there in two ways: through save, which updates the
 * lists at once, or with writeFile behind the collection's back, after which refresh has to run
 * before the lists show them. Each test builds its own root, so no state passes from one test to
 * the next. Refused paths come from a table, and each one is put through resolve, read, save and
 * remove in turn.
 */
#include "service/configfiles/FileCollection.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

using vireloop::test::writeFile;
using vireloop::test::contents;

// Counts change signals from its construction on, so it is built after the collection and before
// the step under test. The counts are running totals that no test resets.
struct Spies
{
    explicit Spies(FileCollection& c)
        : images(&c, &FileCollection::imagesChanged)
        , media(&c, &FileCollection::mediaChanged)
        , fonts(&c, &FileCollection::fontsChanged)
        , laptiming(&c, &FileCollection::laptimingChanged)
    {}
    // One number that also catches a signal from a list that should have stayed quiet.
    [[nodiscard]] int total() const { return int(images.size() + media.size() + fonts.size() + laptiming.size()); }
    QSignalSpy images, media, fonts, laptiming;
};

} // namespace

class TestFileCollection : public QObject
{
    Q_OBJECT

private slots:
    void newRootIsCreatedEmptyAndListsFollowTheFolders()
    {
        QTemporaryDir dir;
        // Neither a nor b exists yet, so the constructor has to create the parents as well as the
        // four sub-folders.
        const QString root = dir.filePath(QStringLiteral("a/b/assets"));
        FileCollection c(root);
        for (const char* sub : {"images", "media", "fonts", "laptiming"})
            QVERIFY(QFileInfo(root + QLatin1Char('/') + QLatin1String(sub)).isDir());
        QVERIFY(c.files().isEmpty());
        QVERIFY(c.hashes().isEmpty());

        Spies spies(c);
        // Nothing changed on disk since construction, so reading the folders again must not
        // signal.
        c.refresh();
        QCOMPARE(spies.total(), 0);

        // Suffixes in any case count; other kinds, hidden files and folders do not.
        for (const char* name : {"images/a.png", "images/B.PNG", "images/c.Jpeg", "images/d.jpg", "images/e.bmp",
                                 "images/.hidden.png", "media/m.Mp3", "media/w.wav", "media/v.mp4", "media/n.ogg",
                                 "fonts/f.ttf", "fonts/g.otf", "laptiming/t.TRK"})
            writeFile(root + QLatin1Char('/') + QLatin1String(name), "x");
        // A folder whose name has an accepted suffix: a check by name alone would list it.
        QVERIFY(QDir(root).mkpath(QStringLiteral("images/folder.png")));
        c.refresh();
        // Capital B sorts before small a. Of the 13 files written, 9 are listed; .hidden.png,
        // e.bmp, n.ogg and g.otf are left out.
        QCOMPARE(c.images(), (QStringList{"B.PNG", "a.png", "c.Jpeg", "d.jpg"})); // case-sensitive order
        QCOMPARE(c.media(), (QStringList{"m.Mp3", "v.mp4", "w.wav"}));
        QCOMPARE(c.fonts(), QStringList{"f.ttf"});
        QCOMPARE(c.laptiming(), QStringList{"t.TRK"});
        // Four new images give one signal: it is sent once per changed list, not once per file.
        // The total of 4 below is one for each list.
        QCOMPARE(spies.images.size(), 1);
        QCOMPARE(spies.images.at(0).at(0).toStringList(), c.images());
        QCOMPARE(spies.total(), 4);
        // The order is by folder (images, media, fonts, laptiming) and then by name within the
        // folder, so the whole is not sorted alphabetically.
        QCOMPARE(c.files(),
                 (QStringList{"images/B.PNG", "images/a.png", "images/c.Jpeg", "images/d.jpg", "media/m.Mp3",
                              "media/v.mp4", "media/w.wav", "fonts/f.ttf", "laptiming/t.TRK"}));

        // A missing sub-folder keeps its list as last read.
        QVERIFY(QDir(root + QStringLiteral("/media")).removeRecursively());
        c.refresh();
        QCOMPARE(c.media().size(), 3);
        // Has to be set up before the call that logs. The test also fails if the message never
        // comes, so this checks the logging too.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Unable to save file: ")));
        // save does not bring a missing sub-folder back; it fails, and the kept list stays as it
        // was without a signal.
        QVERIFY(!c.save(QStringLiteral("media/new.wav"), "x"));
        QCOMPARE(spies.total(), 4);

        // Clear deletes the listed files only.
        c.clear();
        QCOMPARE(c.files(), (QStringList{"media/m.Mp3", "media/v.mp4", "media/w.wav"})); // its folder is gone
        // 4 from before plus one each for images, fonts and laptiming, which became empty. The
        // media list did not change, so it stays silent.
        QCOMPARE(spies.total(), 7);
        // Hidden has to be asked for, otherwise .hidden.png would be missing from this listing
        // even when it survived.
        const QStringList left =
            QDir(root + QStringLiteral("/images")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, (QStringList{".hidden.png", "e.bmp", "folder.png"}));
        QVERIFY(QFile::exists(root + QStringLiteral("/fonts/g.otf")));
    }

    void saveReadRemoveAndHashes()
    {
        QTemporaryDir dir;
        FileCollection c(dir.path());
        Spies spies(c);
        QVERIFY(c.save(QStringLiteral("images/logo.png"), "abc"));
        // Saving over an existing name succeeds but leaves the list of names as it was, so the
        // count below stays at 1.
        QVERIFY(c.save(QStringLiteral("images/logo.png"), "abc"));
        QCOMPARE(spies.images.size(), 1);
        QVERIFY(c.save(QStringLiteral("fonts/empty.ttf"), {}));
        QCOMPARE(c.read(QStringLiteral("images/logo.png")), QByteArray("abc"));
        // An empty file gives an optional that holds an empty array, which differs from the empty
        // optional of a failed read.
        QCOMPARE(c.tryRead(QStringLiteral("fonts/empty.ttf")), std::optional<QByteArray>(QByteArray()));

        const QHash<QString, QString> hashes = c.hashes();
        // Keys are the same relative paths that save takes, and an empty file gets a hash like any
        // other.
        QCOMPARE(hashes.size(), 2);
        QCOMPARE(hashes.value(QStringLiteral("images/logo.png")),
                 QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
        QCOMPARE(hashes.value(QStringLiteral("fonts/empty.ttf")),
                 QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709"));

        // Removing a name that is not there changes nothing.
        c.remove(QStringLiteral("images/none.png"));
        // One images signal from the first save and one fonts signal; the remove of an unknown
        // name added none.
        QCOMPARE(spies.total(), 2);
        c.remove(QStringLiteral("images/logo.png"));
        QVERIFY(c.images().isEmpty());
        QCOMPARE(spies.images.size(), 2);

        // A failed read is not an empty file.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("images/folder.png")));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Unable to load file: ")));
        QVERIFY(!c.tryRead(QStringLiteral("images/folder.png")));
        // Each ignoreMessage covers a single message, so it is set up again for the second failing
        // read.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Unable to load file: ")));
        QVERIFY(!c.tryRead(QStringLiteral("images/none.png")));
    }

    void shortWriteFailsAndKeepsTheOldFile()
    {
        QTemporaryDir dir;
        FileCollection c(dir.path());
        const QByteArray old(100, 'o');
        QVERIFY(c.save(QStringLiteral("media/clip.wav"), old));
        // The file system takes at most 4 KiB per file.
        rlimit saved{};
        // The limit holds for the whole process, so the old value is kept and put back before
        // anything else has to write.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error that save can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit goes down. The hard limit stays, so the process may raise the soft
        // one again without extra rights.
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Unable to save file: ")));
        // 65536 bytes is 16 times the limit. The result is kept and checked later, because a
        // failing QVERIFY here would leave the function with the limit still in force.
        const bool saved64k = c.save(QStringLiteral("media/clip.wav"), QByteArray(65536, 'n'));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!saved64k);
        QCOMPARE(c.read(QStringLiteral("media/clip.wav")), old);
        // A single entry shows that the failed save left no second file beside the old one.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("media"))).entryList(QDir::Files), QStringList{"clip.wav"});
    }

    void refusedPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("parent") << "../out/secret.png";
        QTest::newRow("parent inside kind") << "images/../../out/secret.png";
        QTest::newRow("absolute") << "/etc/x.png";
        // OUT is a placeholder that refusedPaths replaces with the real outside folder, which is
        // new for each run.
        QTest::newRow("absolute outside file") << "OUT/secret.png";
        QTest::newRow("nested") << "images/a/b.png";
        QTest::newRow("folder only") << "images/";
        QTest::newRow("dot") << "images/.";
        QTest::newRow("dot dot") << "images/..";
        QTest::newRow("backslash") << "images\\..\\..\\out\\secret.png";
        QTest::newRow("backslash in name") << "images/..\\..\\out\\secret.png";
        // The name ends in .png both before and after the NUL, so the suffix rule alone would let
        // it through.
        QTest::newRow("nul") << QStringLiteral("images/a.png") + QChar(0) + QStringLiteral(".png");
        QTest::newRow("other suffix") << "images/x.bmp";
        QTest::newRow("no kind") << "x.png";
        QTest::newRow("unknown kind") << "sounds/x.wav";
        QTest::newRow("kind in other case") << "Images/x.png";
        QTest::newRow("link out") << "images/link.png";
        // The target does not exist, so a save that followed the link would create a file outside
        // the root.
        QTest::newRow("dangling link out") << "images/dangling.png";
        // The name itself is ordinary; it is the laptiming folder that leads outside.
        QTest::newRow("sub-folder linked out") << "laptiming/secret.trk";
    }

    void refusedPaths()
    {
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        writeFile(out + QStringLiteral("/secret.png"), "secret");
        writeFile(out + QStringLiteral("/secret.trk"), "secret");
        const QString root = dir.filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/images/a")));
        QVERIFY(QFile::link(out + QStringLiteral("/secret.png"), root + QStringLiteral("/images/link.png")));
        QVERIFY(QFile::link(out + QStringLiteral("/new.png"), root + QStringLiteral("/images/dangling.png")));
        QVERIFY(QFile::link(out, root + QStringLiteral("/laptiming")));
        path.replace(QStringLiteral("OUT"), out);

        // Built after the links are made, so the constructor meets a laptiming that is already a
        // link.
        FileCollection c(root);
        QVERIFY(!c.resolve(path));
        QVERIFY(!c.tryRead(path));
        QVERIFY(c.read(path).isEmpty());
        QVERIFY(!c.save(path, "evil"));
        // remove and clear return nothing, so their effect is judged by the outside folder below.
        c.remove(path);
        c.clear();
        // The link out is listed as what the folder holds, but never read.
        QVERIFY(!c.hashes().contains(QStringLiteral("images/link.png")));
        // Shows three things at once: nothing outside was deleted, nothing was added, and new.png
        // was not created through the dangling link.
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{"secret.png", "secret.trk"}));
        QCOMPARE(contents(out + QStringLiteral("/secret.png")), QByteArray("secret"));
        QCOMPARE(contents(out + QStringLiteral("/secret.trk")), QByteArray("secret"));
        QVERIFY(!QFile::exists(root + QStringLiteral("/images/a/b.png")));
        // The linked folder does hold secret.trk, a suffix that otherwise counts, so the list is
        // empty because of the link.
        QVERIFY(c.laptiming().isEmpty());
    }
};

VIRELOOP_TEST_MAIN_CORE(TestFileCollection)
#include "tst_filecollection.moc"
