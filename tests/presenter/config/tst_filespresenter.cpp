/*
 * Runs FilesPresenter over two FileCollection objects, a library and a device collection, and
 * checks the results both through the presenter's lists and on the disk. The tests that start with
 * existing files write them first, refresh the collections and then construct the presenter,
 * because its constructor acts on what the device collection lists at that moment. The later tests
 * go the other way: they construct the presenter first and follow files from a picked folder into
 * one collection and on to the other, watching the change signals. Both roots are set by init,
 * which also wipes the device folder, so that no test sees the files of the one before.
 */
#include "presenter/config/FilesPresenter.h"
#include "service/configfiles/FileCollection.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using vireloop::test::writeFile;
using vireloop::test::contents;

// Anchored at the start only, so whatever follows these words in the warning may vary. It is
// handed to QTest::ignoreMessage, which also fails the test if the message never arrives.
const QRegularExpression kNotOwnWarning(QStringLiteral("^Not clearing the device assets"));

} // namespace

// A library in a folder whose name needs escaping in a URL, and the device
// collection in the program's own folder.
class TestFilesPresenter : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies inside m_dir and disappears with it.
    QString m_libraryRoot;
    // Comes from FilesPresenter and not from m_dir, so replacing m_dir does not empty it; init
    // removes it explicitly.
    QString m_deviceRoot;
    QString m_local; // files the user picks

private slots:
    // Qt Test calls this before each test function and again for each data row. Assigning a new
    // QTemporaryDir destroys the previous one and deletes its folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        // Unescaped in a URL, "#" would start the fragment, "?" the query and "%" an escape
        // sequence, so a path joined to a URL as plain text would be cut short or misread.
        m_libraryRoot = m_dir->filePath(QStringLiteral("my #1 ?assets% lib"));
        m_deviceRoot = FilesPresenter::deviceAssetsFolder();
        // removeRecursively also returns true for a folder that does not exist, so this holds on
        // the very first run as well.
        QVERIFY(QDir(m_deviceRoot).removeRecursively());
        m_local = m_dir->filePath(QStringLiteral("picked"));
        QVERIFY(QDir().mkpath(m_local));
    }

    // The device root is the program's own folder here, so the constructor deletes the files that
    // the device collection lists. notes.txt has no image suffix, is therefore not listed, and
    // survives in the same folder as the deleted old.png.
    void constructionClearsOnlyTheListedDeviceFiles()
    {
        FileCollection library(m_libraryRoot);
        FileCollection device(m_deviceRoot);
        writeFile(m_libraryRoot + QStringLiteral("/images/a.png"), "lib");
        writeFile(m_libraryRoot + QStringLiteral("/fonts/f.ttf"), "font");
        writeFile(m_deviceRoot + QStringLiteral("/images/old.png"), "old");
        writeFile(m_deviceRoot + QStringLiteral("/media/old.wav"), "old");
        writeFile(m_deviceRoot + QStringLiteral("/images/notes.txt"), "keep");
        // The files were written behind the collections' backs after these were constructed. The
        // refresh makes them known, and the presenter clears by that list.
        library.refresh();
        device.refresh();

        // Declared outside the inner block because the folder is checked again after the presenter
        // has been destroyed.
        QString cache;
        {
            FilesPresenter files(&library, &device);
            QVERIFY(files.deviceImages().isEmpty());
            QVERIFY(files.deviceMedia().isEmpty());
            QVERIFY(!QFile::exists(m_deviceRoot + QStringLiteral("/images/old.png")));
            QVERIFY(!QFile::exists(m_deviceRoot + QStringLiteral("/media/old.wav")));
            QCOMPARE(contents(m_deviceRoot + QStringLiteral("/images/notes.txt")), QByteArray("keep"));
            QCOMPARE(files.libraryImages(), QStringList{"a.png"});
            QCOMPARE(files.libraryFonts(), QStringList{"f.ttf"});
            QCOMPARE(contents(m_libraryRoot + QStringLiteral("/images/a.png")), QByteArray("lib"));

            // Folders come as file URLs that survive "#", "?" and "%".
            QCOMPARE(QUrl(files.libraryAssetsPath()).toLocalFile(), library.rootPath());
            // Callers may append a relative path to the URL text. That works only if the special
            // characters of the root are already escaped; otherwise "/images/a.png" would end up
            // in the fragment.
            QCOMPARE(QUrl(files.libraryAssetsPath() + QStringLiteral("/images/a.png")).toLocalFile(),
                     m_libraryRoot + QStringLiteral("/images/a.png"));
            QCOMPARE(QUrl(files.libraryMediaPath()).toLocalFile(), library.mediaPath());
            QCOMPARE(QUrl(files.deviceAssetsPath()).toLocalFile(), device.rootPath());
            QCOMPARE(QUrl(files.deviceMediaPath()).toLocalFile(), device.mediaPath());
            // Compared without a QUrl conversion, unlike the folders above: this one is handed out
            // exactly as the collection gives it.
            QCOMPARE(files.deviceLapTimingPath(), device.laptimingPath());
            // The remaining notes.txt does not make the device assets available, since it is on no
            // list.
            QVERIFY(!files.deviceAssetsAvailable());
            QVERIFY(files.libraryAssetsAvailable());

            // Library fonts present at the start are not cached.
            cache = QUrl(files.fontCachePath()).toLocalFile();
            // The cache folder exists from construction on but is empty, although the library
            // already holds f.ttf.
            QVERIFY(QFileInfo(cache).isDir());
            QVERIFY(QDir(cache).isEmpty());
        }
        // Destroying the presenter removes its cache folder, while the font in the library itself
        // stays.
        QVERIFY(!QFileInfo::exists(cache));
        QVERIFY(QFile::exists(m_libraryRoot + QStringLiteral("/fonts/f.ttf")));
    }

    // Counterpart of the test above: the device collection is rooted in another folder than
    // deviceAssetsFolder(), so the constructor warns and deletes nothing, even though mine.png is
    // listed.
    void aFolderTheUserPickedIsNotCleared()
    {
        FileCollection library(m_libraryRoot);
        const QString picked = m_dir->filePath(QStringLiteral("device"));
        FileCollection device(picked);
        writeFile(picked + QStringLiteral("/images/mine.png"), "mine");
        device.refresh();
        // Has to be registered before the presenter is constructed, because the constructor is
        // what prints the warning.
        QTest::ignoreMessage(QtWarningMsg, kNotOwnWarning);
        FilesPresenter files(&library, &device);
        QCOMPARE(files.deviceImages(), QStringList{"mine.png"});
        QCOMPARE(contents(picked + QStringLiteral("/images/mine.png")), QByteArray("mine"));
    }

    // One long scenario in which later steps depend on the files left by earlier ones, so the
    // steps cannot be reordered freely.
    void copiesBetweenCollections()
    {
        FileCollection library(m_libraryRoot);
        FileCollection device(m_deviceRoot);
        FilesPresenter files(&library, &device);
        writeFile(m_local + QStringLiteral("/logo.png"), "png bytes");
        writeFile(m_local + QStringLiteral("/lap.trk"), "track");
        // The spies are created after the presenter, so their counts start at zero whatever the
        // constructor emitted.
        QSignalSpy deviceImages(&files, &FilesPresenter::deviceImagesChanged);
        QSignalSpy libraryImages(&files, &FilesPresenter::libraryImagesChanged);

        // Adding from outside takes a file URL and the name of the target sub-folder, whereas
        // copying between collections takes one path relative to the root, such as
        // "images/logo.png".
        files.addFileToLibrary(QUrl::fromLocalFile(m_local + QStringLiteral("/logo.png")), QStringLiteral("images"));
        QCOMPARE(files.libraryImages(), QStringList{"logo.png"});
        QCOMPARE(libraryImages.size(), 1);
        files.addFileToDeviceFromLibrary(QStringLiteral("images/logo.png"));
        QCOMPARE(files.deviceImages(), QStringList{"logo.png"});
        QCOMPARE(deviceImages.size(), 1);
        QCOMPARE(files.readDeviceFile(QStringLiteral("images/logo.png")), QByteArray("png bytes"));
        // Both collections hold just this one file now, with the same relative path and the same
        // bytes, so their hashes have to match.
        QCOMPARE(files.deviceHashes(), files.libraryHashes());
        QCOMPARE(files.deviceFiles(), QStringList{"images/logo.png"});

        files.addFileToDevice(QUrl::fromLocalFile(m_local + QStringLiteral("/lap.trk")), QStringLiteral("laptiming"));
        QCOMPARE(files.deviceLapTimings(), QStringList{"lap.trk"});
        files.addFileToLibraryFromDevice(QStringLiteral("laptiming/lap.trk"));
        QCOMPARE(files.libraryLapTimings(), QStringList{"lap.trk"});

        // A sub-folder missing in the target fails in its save.
        QVERIFY(QDir(m_deviceRoot + QStringLiteral("/laptiming")).removeRecursively());
        // Takes lap.trk off the library's list; the file is then written again directly, without a
        // refresh. The copy below still gets as far as saving, so the source is read from the disk
        // and need not be listed.
        files.removeFileFromLibrary(QStringLiteral("laptiming/lap.trk"));
        QVERIFY(files.libraryLapTimings().isEmpty());
        writeFile(m_libraryRoot + QStringLiteral("/laptiming/lap.trk"), "track");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Unable to save file: ")));
        files.addFileToDeviceFromLibrary(QStringLiteral("laptiming/lap.trk"));

        // A source that cannot be read leaves the target alone.
        QVERIFY(QDir().mkpath(m_libraryRoot + QStringLiteral("/images/logo.png.d")));
        // Puts a folder in place of logo.png. The path still exists but cannot be opened as a
        // file, which makes the load fail on any platform without touching permissions.
        QVERIFY(QFile::remove(m_libraryRoot + QStringLiteral("/images/logo.png")));
        QVERIFY(QDir().rename(m_libraryRoot + QStringLiteral("/images/logo.png.d"),
                              m_libraryRoot + QStringLiteral("/images/logo.png")));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Unable to load file: ")));
        files.addFileToDeviceFromLibrary(QStringLiteral("images/logo.png"));
        // The device still has the bytes of the first copy, so a failed load neither truncates nor
        // replaces the target.
        QCOMPARE(contents(m_deviceRoot + QStringLiteral("/images/logo.png")), QByteArray("png bytes"));

        files.removeFileFromDevice(QStringLiteral("images/logo.png"));
        QVERIFY(files.deviceImages().isEmpty());
        // Clearing deletes what was listed; the track written behind the
        // library's back shows up at that refresh, and the device's missing
        // laptiming folder keeps its list.
        files.clearLibraryFiles();
        files.clearDeviceFiles();
        // logo.png is a folder by now and does not count as a file, which leaves the track as the
        // sole entry.
        QCOMPARE(files.libraryFiles(), QStringList{"laptiming/lap.trk"});
        // The entry stays although the file is gone from the disk: a list is not emptied just
        // because its folder cannot be found.
        QCOMPARE(files.deviceFiles(), QStringList{"laptiming/lap.trk"});
        QVERIFY(files.deviceImages().isEmpty());
    }

    // Checks the order inside an addition: a font must already be in the cache when the signal
    // announces it, so that a listener reacting to the signal can load it from there.
    void fontsAreCachedOnceBeforeTheListChanges()
    {
        FileCollection library(m_libraryRoot);
        FileCollection device(m_deviceRoot);
        FilesPresenter files(&library, &device);
        const QString cache = QUrl(files.fontCachePath()).toLocalFile();
        writeFile(m_local + QStringLiteral("/Mono.ttf"), "first");
        bool cachedFirst = false;
        // The slot runs directly inside the emission, so cachedFirst records the state of the
        // cache at that moment and not after addFileToDevice has returned.
        connect(&files, &FilesPresenter::deviceFontsChanged, this,
                [&] { cachedFirst = QFile::exists(cache + QStringLiteral("/Mono.ttf")); });
        QSignalSpy deviceFonts(&files, &FilesPresenter::deviceFontsChanged);

        files.addFileToDevice(QUrl::fromLocalFile(m_local + QStringLiteral("/Mono.ttf")), QStringLiteral("fonts"));
        QCOMPARE(deviceFonts.size(), 1);
        QCOMPARE(files.deviceFonts(), QStringList{"Mono.ttf"});
        QVERIFY(cachedFirst);

        // The same name again is not copied again; a library font joins the cache.
        writeFile(m_local + QStringLiteral("/Mono.ttf"), "second");
        files.removeFileFromDevice(QStringLiteral("fonts/Mono.ttf"));
        files.addFileToDevice(QUrl::fromLocalFile(m_local + QStringLiteral("/Mono.ttf")), QStringLiteral("fonts"));
        // One signal for the first addition, one for the removal and one for the second addition.
        QCOMPARE(deviceFonts.size(), 3);
        // The cache is keyed by file name: it keeps the bytes that came first, even after a
        // removal, while the device folder gets the new ones.
        QCOMPARE(contents(cache + QStringLiteral("/Mono.ttf")), QByteArray("first"));
        QCOMPARE(files.readDeviceFile(QStringLiteral("fonts/Mono.ttf")), QByteArray("second"));
        files.addFileToLibrary(QUrl::fromLocalFile(m_local + QStringLiteral("/Mono.ttf")), QStringLiteral("fonts"));
        writeFile(m_local + QStringLiteral("/Sans.ttf"), "sans");
        files.addFileToLibrary(QUrl::fromLocalFile(m_local + QStringLiteral("/Sans.ttf")), QStringLiteral("fonts"));
        // Mono.ttf was cached from the device already, so the two library additions bring just
        // Sans.ttf as a new name.
        QCOMPARE(QDir(cache).entryList(QDir::Files), (QStringList{"Mono.ttf", "Sans.ttf"}));
        QCOMPARE(files.libraryFonts(), (QStringList{"Mono.ttf", "Sans.ttf"}));
    }

    void readImageSizeFromTheHeader()
    {
        FileCollection library(m_libraryRoot);
        FileCollection device(m_deviceRoot);
        FilesPresenter files(&library, &device);
        // Width and height differ, so that swapping them would be noticed.
        QImage image(37, 21, QImage::Format_RGB32);
        image.fill(Qt::red);
        // QImage::save creates no folders; the images folder has to exist already from
        // constructing the objects above.
        QVERIFY(image.save(m_deviceRoot + QStringLiteral("/images/gauge.png")));
        writeFile(m_deviceRoot + QStringLiteral("/images/broken.png"), "not a png");
        writeFile(m_dir->filePath(QStringLiteral("outside.png")), "x");
        // A valid image outside the images folder, so that "../media/gauge.png" below must be
        // refused for its path and not for its content.
        QVERIFY(image.save(m_deviceRoot + QStringLiteral("/media/gauge.png")));

        QCOMPARE(files.readImageSize(QStringLiteral("gauge.png")), QSize(37, 21));
        // Damaged content, a missing file and paths that leave the images folder all give an
        // invalid QSize. The name is passed on as the failure message to tell the cases apart.
        for (const char* name : {"broken.png", "missing.png", "../media/gauge.png", "../../outside.png", ""})
            QVERIFY2(!files.readImageSize(QLatin1String(name)).isValid(), name);
    }

    // Each row is a folder and file pair that both collections must refuse. The folder has to
    // match a known name exactly, case included, and the suffix has to fit the folder: "a.wav" is
    // refused in images.
    void refusedFolderAndFileNames_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("parent folder") << "../x"
                                       << "a.png";
        QTest::newRow("folder walking up") << "images/../.."
                                           << "a.png";
        // A marker that the test replaces with a real path. Data functions run before init, so the
        // temporary folder of the row does not exist yet.
        QTest::newRow("absolute folder") << "ABS"
                                         << "a.png";
        QTest::newRow("empty folder") << ""
                                      << "a.png";
        QTest::newRow("folder in other case") << "Images"
                                              << "a.png";
        QTest::newRow("nested folder") << "images/sub"
                                       << "a.png";
        QTest::newRow("name of another kind") << "images"
                                              << "a.wav";
        QTest::newRow("name without a suffix") << "fonts"
                                               << "font";
    }

    void refusedFolderAndFileNames()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        if (folder == QLatin1String("ABS")) {
            folder = m_dir->filePath(QStringLiteral("abs"));
            // Created up front, so that a refusal cannot be explained by a missing folder.
            QVERIFY(QDir().mkpath(folder));
        }
        FileCollection library(m_libraryRoot);
        FileCollection device(m_deviceRoot);
        FilesPresenter files(&library, &device);
        // The source exists and is readable in each row, which leaves the names as the reason for
        // a refusal.
        writeFile(m_local + QLatin1Char('/') + file, "data");
        // Lists the files, hidden ones included, below both the temporary folder and the device
        // root, so a copy that escaped to a neighbouring folder there would show up too. Sorting
        // is needed because QDirIterator promises no order.
        const auto everything = [this] {
            QStringList all;
            for (const QString& top : {m_dir->path(), m_deviceRoot}) {
                QDirIterator it(top, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                while (it.hasNext())
                    all << it.next();
            }
            all.sort();
            return all;
        };
        // Taken after the objects and the source file have been created, so that the two add calls
        // are the only thing between the snapshots.
        const QStringList before = everything();
        files.addFileToLibrary(QUrl::fromLocalFile(m_local + QLatin1Char('/') + file), folder);
        files.addFileToDevice(QUrl::fromLocalFile(m_local + QLatin1Char('/') + file), folder);
        QCOMPARE(everything(), before);
        QVERIFY(files.libraryFiles().isEmpty());
        QVERIFY(files.deviceFiles().isEmpty());
    }

    // These helpers are static and work on plain paths, without a presenter or a collection.
    void nativeHelpers()
    {
        QVERIFY(!FilesPresenter::removeLibraryFile(QStringLiteral("../x")));
        QVERIFY(!FilesPresenter::removeAssetsFile(QStringLiteral("missing.png")));
        const QString folder = m_dir->filePath(QStringLiteral("helpers"));
        // Appends to the folder's name, giving "helpers-a.bin" next to the folder, which does not
        // exist yet.
        QVERIFY(FilesPresenter::saveFile(folder + QStringLiteral("-a.bin"), "a"));
        QCOMPARE(FilesPresenter::readFile(folder + QStringLiteral("-a.bin")), QByteArray("a"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Unable to save file: ")));
        // saveFile does not create a missing parent folder; it reports the failure and returns
        // false.
        QVERIFY(!FilesPresenter::saveFile(folder + QStringLiteral("/missing/b.bin"), "b"));
        QVERIFY(QDir().mkpath(folder));
        // Written in reverse order, so that the expected list reflects sorting by name and not the
        // order of creation.
        writeFile(folder + QStringLiteral("/b.txt"), "b");
        writeFile(folder + QStringLiteral("/a.txt"), "a");
        QCOMPARE(FilesPresenter::listFileNames(folder), (QStringList{"a.txt", "b.txt"}));
        QVERIFY(FilesPresenter::listFileNames(folder + QStringLiteral("/none")).isEmpty());
        // The target folder does not exist beforehand, so the copy has to create it.
        FilesPresenter::copyDirectoryFiles(folder, folder + QStringLiteral("-copy"));
        QCOMPARE(FilesPresenter::listFileNames(folder + QStringLiteral("-copy")), (QStringList{"a.txt", "b.txt"}));
    }
};

VIRELOOP_TEST_MAIN(TestFilesPresenter)
#include "tst_filespresenter.moc"
