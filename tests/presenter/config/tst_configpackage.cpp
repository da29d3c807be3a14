/*
 * Exercises the configuration package format on two levels: the codec functions on raw buffers,
 * and the ConfigPackage string and file functions built on them. A package is a 4-byte magic, a
 * 4-byte little-endian plain length, a 16-byte counter block, the encrypted LZ4 block and a
 * 32-byte tag over all that precedes it. Keys are looked up in the application settings, which
 * init() clears, so each test starts from the default keys. Tests that damage a package on purpose
 * either leave the tag stale, to see it refused, or reseal it, to reach the checks behind the tag.
 * Expected log messages are registered before the call that emits them.
 */
#include "service/configpackage/ConfigPackage.h"
#include "service/configpackage/ConfigPackageCodec.h"
#include "service/configpackage/ConfigPackageKeys.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <lz4.h>

namespace {

// fromHex skips characters that are not hex digits, so a mistyped vector comes out shorter or
// different and shows up only in the comparison.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Read-only view: constData() does not detach, so the pointer stays good only while the array is
// alive and unmodified.
const std::uint8_t* u8(const QByteArray& a)
{
    return reinterpret_cast<const std::uint8_t*>(a.constData());
}

// The call to data() detaches a shared array first, so codec functions that write in place leave
// other copies, such as the payload it was taken from, unchanged.
std::uint8_t* u8(QByteArray& a)
{
    return reinterpret_cast<std::uint8_t*>(a.data());
}

// The fixed seed makes a failing run repeatable. The array starts uninitialised because the loop
// writes each byte, with values from 0 to 255.
QByteArray randomBytes(int n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (char& c : out)
        c = static_cast<char>(gen.bounded(256));
    return out;
}

// Rewrites the tag after a deliberate change, as a writer with the same keys would.
void reseal(QByteArray& package)
{
    // Call this after the last change, since any later edit makes the tag stale again. The package
    // must hold at least 32 bytes, or the length passed below would wrap.
    const configcodec::Keys keys = ConfigPackageKeys::current();
    configcodec::hmacSha256(keys.tag.data(), 32, u8(package), static_cast<std::uint32_t>(package.size() - 32),
                            u8(package) + package.size() - 32);
}

// Writes the plain length at offset 4, lowest byte first: 2000 is 0x7d0 and becomes d0 07 00 00.
// The tag no longer fits afterwards, so a caller that wants to get past the tag check must call
// reseal().
void setLengthField(QByteArray& package, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        package[4 + i] = static_cast<char>(value >> (8 * i));
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the suffix _data first to fill
// its rows.
class TestConfigPackage : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. keysComeFromSettings() leaves a changed key behind,
    // and without this clearing the tests after it would run with whatever was stored.
    void init()
    {
        QSettings settings(QStringLiteral("Korvan"), QStringLiteral("Vireloop"));
        settings.clear();
    }

    void ctrMatchesNistVectors()
    {
        // SP 800-38A F.5.1, CTR-AES128.Encrypt
        const QByteArray key = hex("2b7e151628aed2a6abf7158809cf4f3c");
        const QByteArray iv = hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff");
        const QByteArray plain = hex("6bc1bee22e409f96e93d7e117393172a"
                                     "ae2d8a571e03ac9c9eb76fac45af8e51"
                                     "30c81c46a35ce411e5fbc1191a0a52ef"
                                     "f69f2445df4f9b17ad2b417be66c3710");
        const QByteArray cipher = hex("874d6191b620e3261bef6864990db6ce"
                                      "9806f66b7970fdff8617187bb9fffdff"
                                      "5ae4df3edbd5d35e5b4f09020db03eab"
                                      "1e031dda2fbe03d1792170a0f3009cee");
        // Four whole blocks, one block, two blocks plus 5 bytes, and a single byte. Counter mode
        // is a stream, so a shorter input must give exactly the start of the full ciphertext.
        for (int length : {64, 16, 37, 1}) {
            QByteArray data = plain.left(length);
            QVERIFY(configcodec::ctrCrypt(u8(key), u8(iv), u8(data), static_cast<std::uint32_t>(length)));
            QCOMPARE(data.toHex(), cipher.left(length).toHex());
            // Encryption and decryption are the same XOR with the key stream, so a second call
            // with the same key and counter restores the plain text in place.
            QVERIFY(configcodec::ctrCrypt(u8(key), u8(iv), u8(data), static_cast<std::uint32_t>(length)));
            QCOMPARE(data, plain.left(length));
        }
        // The counter carries across all 128 bits.
        const QByteArray allOnes(16, '\xff');
        // Encrypting zeros yields the bare key stream. The first block uses counter ff..ff and the
        // second must use 00..00, so its output has to equal the stream that starts at a zero
        // counter. A counter that carried through the low 32 bits only would give another second
        // block.
        QByteArray twoBlocks(32, '\0');
        QVERIFY(configcodec::ctrCrypt(u8(key), u8(allOnes), u8(twoBlocks), 32));
        QByteArray zeroCounter(16, '\0');
        QByteArray expectSecond(16, '\0');
        QVERIFY(configcodec::ctrCrypt(u8(key), u8(zeroCounter), u8(expectSecond), 16));
        QCOMPARE(twoBlocks.mid(16), expectSecond);
    }

    void hmacMatchesRfc4231_data()
    {
        // The rows cover a key shorter than the 64-byte SHA-256 block and, in case 6, a 131-byte
        // key that HMAC has to hash before use.
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("tag");
        QTest::newRow("case 1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                                << hex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
        QTest::newRow("case 2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                                << hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        QTest::newRow("case 3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                                << hex("773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
        QTest::newRow("case 6") << QByteArray(131, '\xaa')
                                << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                                << hex("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    }

    void hmacMatchesRfc4231()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, tag);
        // The function writes a full 32-byte tag into the caller's buffer, so the size must be set
        // beforehand.
        QByteArray out(32, '\0');
        configcodec::hmacSha256(u8(key), static_cast<std::uint32_t>(key.size()), u8(data),
                                static_cast<std::uint32_t>(data.size()), u8(out));
        QCOMPARE(out.toHex(), tag.toHex());
    }

    // A given counter block makes the output repeatable, which lets each field be checked at its
    // offset and the payload be recovered by hand with the plain codec and LZ4 calls.
    void packageLayoutWithInjectedIv()
    {
        const configcodec::Keys keys = ConfigPackageKeys::current();
        // 12 characters repeated 20 times make 240 bytes, or 0xf0, hence the length field f0 00 00
        // 00 expected below.
        const QByteArray payload = QByteArray("grid groups ").repeated(20);
        const QByteArray iv = hex("000102030405060708090a0b0c0d0e0f");
        const std::int32_t bound = configcodec::packagedBufferBound(static_cast<std::uint32_t>(payload.size()));
        // The fixed overhead is 56 bytes: 24 before the block (4 + 4 + 16) and 32 for the tag
        // after it. The rest is LZ4's worst case for this input size.
        QCOMPARE(bound, LZ4_compressBound(static_cast<int>(payload.size())) + 56);
        QByteArray out(bound, '\0');
        const std::int32_t length =
            configcodec::packageBuffer(keys, u8(payload), static_cast<std::uint32_t>(payload.size()), u8(out),
                                       static_cast<std::uint32_t>(bound), u8(iv));
        QVERIFY(length > 56);
        // The bound is a worst case, so the result is cut to the returned length. Otherwise
        // right(32) would read the unused end of the buffer instead of the tag.
        out.truncate(length);

        QCOMPARE(out.left(4), hex("4b560100"));
        QCOMPARE(out.mid(4, 4), hex("f0000000"));
        QCOMPARE(out.mid(8, 16), iv);

        QByteArray tag(32, '\0');
        // The tag is computed over the encrypted bytes and the header, so it can be checked before
        // anything is decrypted or decompressed.
        configcodec::hmacSha256(keys.tag.data(), 32, u8(out), static_cast<std::uint32_t>(length - 32), u8(tag));
        QCOMPARE(out.right(32), tag);

        // The block starts at 24 and takes what remains after the 56 bytes of overhead. It has to
        // be decrypted before LZ4 can read it, because packaging compresses first.
        QByteArray block = out.mid(24, length - 56);
        QVERIFY(configcodec::ctrCrypt(keys.cipher.data(), u8(iv), u8(block), static_cast<std::uint32_t>(block.size())));
        QByteArray plain(payload.size(), '\0');
        QCOMPARE(LZ4_decompress_safe(block.constData(), plain.data(), static_cast<int>(block.size()),
                                     static_cast<int>(plain.size())),
                 static_cast<int>(payload.size()));
        QCOMPARE(plain, payload);

        // The cipher key is the first 16 characters of the setting.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(keys.cipher.data()), 16),
                 ConfigPackageKeys::defaultCipherKey().toLatin1().left(16));
    }

    void roundTrips_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // The rows span the compression extremes: long runs shrink to a small block, while random
        // bytes do not compress and make the block slightly larger than the payload.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        QTest::newRow("text") << QByteArray("api.GridViewGroup 1");
        QTest::newRow("repetitive 100 KiB") << QByteArray(100 * 1024, 'a');
        QTest::newRow("random 70 KiB") << randomBytes(70 * 1024, 7);
    }

    void roundTrips()
    {
        QFETCH(QByteArray, payload);
        const QByteArray a = ConfigPackage::packageString(payload);
        const QByteArray b = ConfigPackage::packageString(payload);
        // Even an empty payload gives an LZ4 block of one token byte, so the smallest package is
        // 56 + 1 = 57 bytes.
        QVERIFY(a.size() >= 57);
        if (payload.isEmpty())
            QCOMPARE(a.size(), 57);
        QCOMPARE(ConfigPackage::unpackString(a), payload);
        QCOMPARE(ConfigPackage::unpackString(b), payload);
        // A fresh IV each time, so block and tag differ too.
        QVERIFY(a.mid(8, 16) != b.mid(8, 16));
        // The empty payload is exempt because its block is one encrypted byte, and two different
        // key streams agree on a single byte about once in 256 runs.
        QVERIFY(a.mid(24, a.size() - 56) != b.mid(24, b.size() - 56) || payload.isEmpty());
        QVERIFY(a.right(32) != b.right(32));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("part.pkg"));
        QVERIFY(ConfigPackage::packageFile(file, payload));
        const ConfigPackage::FileResult read = ConfigPackage::unpackFile(file);
        QVERIFY(read.ok);
        QCOMPARE(read.data, payload);
    }

    void everyRegionFlippedIsRefused_data()
    {
        QTest::addColumn<int>("offset");
        // Offsets follow the package layout, one in each field. Offset 24 is the first byte of the
        // encrypted block, and -1 stands for the last byte of the tag.
        QTest::newRow("magic") << 1;
        QTest::newRow("plain length") << 5;
        QTest::newRow("counter block") << 12;
        QTest::newRow("encrypted block") << 24;
        QTest::newRow("tag") << -1;
    }

    void everyRegionFlippedIsRefused()
    {
        QFETCH(int, offset);
        QByteArray package = ConfigPackage::packageString(QByteArray("payload under test"));
        // A negative offset counts back from the end, because the package length depends on how
        // well the payload compressed.
        const int at = offset < 0 ? int(package.size()) + offset : offset;
        package[at] = static_cast<char>(package[at] ^ 0x01);
        // The test also fails if this message does not appear, so the refusal has to be logged and
        // not just returned. The text must match the logged one exactly, spelling included.
        QTest::ignoreMessage(QtInfoMsg, "Attemping to open a tampered with string");
        // Strings report failure only through an empty result, which looks the same as an empty
        // payload. The file variant below has an ok flag to tell them apart.
        QVERIFY(ConfigPackage::unpackString(package).isEmpty());

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("part.pkg"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(package);
        // Closing flushes the buffered bytes, so unpackFile() reads the complete package.
        out.close();
        QTest::ignoreMessage(QtInfoMsg, "Attemping to open a tampered with file");
        const ConfigPackage::FileResult read = ConfigPackage::unpackFile(file);
        QVERIFY(!read.ok);
        QVERIFY(read.data.isEmpty());
    }

    void shortInputsAreRefused()
    {
        const QByteArray package = ConfigPackage::packageString(QByteArray("abc"));
        const configcodec::Keys keys = ConfigPackageKeys::current();
        // Covers each length below the 57-byte minimum, including cuts inside the header and the
        // tag.
        for (int n = 0; n <= 56; ++n) {
            // A heap copy of exactly n bytes: ASan catches any read beyond it.
            std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[std::max(n, 1)]);
            std::memcpy(exact.get(), package.constData(), static_cast<size_t>(n));
            // Both codec checks must cope with a truncated buffer on their own: one returns false,
            // the other -1 in place of a size.
            QVERIFY(!configcodec::verifyPackage(keys, exact.get(), static_cast<std::uint32_t>(n)));
            QCOMPARE(configcodec::unpackedBufferSize(exact.get(), static_cast<std::uint32_t>(n)), -1);
            QTest::ignoreMessage(QtInfoMsg, "Attemping to open a tampered with string");
            QVERIFY(ConfigPackage::unpackString(package.left(n)).isEmpty());
        }
        // An empty payload needs 57 bytes, so a capacity of 56 is one too few. The output pointer
        // is null, so the refusal must come before anything is written.
        QCOMPARE(configcodec::packageBuffer(keys, nullptr, 0, nullptr, 56), -1);
    }

    void lyingLengthField_data()
    {
        QTest::addColumn<quint32>("field");
        QTest::addColumn<bool>("unpacks");
        QTest::addColumn<QString>("message");
        // The real length is 1024. A smaller field leaves too little room to decompress into. A
        // larger one still works, since the result is cut to what LZ4 really produced.
        QTest::newRow("smaller") << quint32(10) << false << QString();
        QTest::newRow("larger") << quint32(2000) << true << QString();
        // LZ4 expands a block at most about 255 times. The package is under 200 bytes, so its
        // block is under 144 and cannot reach 100000 bytes.
        QTest::newRow("above the block's reach")
            << quint32(100000) << false << QStringLiteral("Failed to unpack string -5");
        QTest::newRow("above the cap") << quint32(0xffffffffu) << false << QStringLiteral("Failed to unpack string -5");
    }

    void lyingLengthField()
    {
        QFETCH(quint32, field);
        QFETCH(bool, unpacks);
        QFETCH(QString, message);
        const QByteArray payload = QByteArray("0123456789abcdef").repeated(64); // 1024 bytes
        QByteArray package = ConfigPackage::packageString(payload);
        QVERIFY(package.size() < 200);
        setLengthField(package, field);
        // Without a new tag the package would be refused as tampered and the length checks would
        // never be reached.
        reseal(package);
        // Rows with a fixed error code expect that exact text. The row "smaller" accepts any
        // negative code, and the row that unpacks expects no message.
        if (!message.isEmpty())
            QTest::ignoreMessage(QtInfoMsg, qPrintable(message));
        else if (!unpacks)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("^Failed to unpack string -\\d+$")));
        QCOMPARE(ConfigPackage::unpackString(package), unpacks ? payload : QByteArray());
    }

    void oversizedPayloadFailsToPackage()
    {
        // The size is above LZ4's input limit, for which LZ4_compressBound returns 0, so just the
        // 56 bytes of overhead remain.
        QCOMPARE(configcodec::packagedBufferBound(0x7fffffffu), 56);
        std::uint8_t out[64];
        const std::uint8_t in = 0;
        // Only one input byte really exists, so the size has to be rejected before the input is
        // read.
        QVERIFY(configcodec::packageBuffer(ConfigPackageKeys::current(), &in, 0x7fffffffu, out, sizeof out) < 0);
    }

    void headerFiles_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("readHeader");
        // The explicit length of 4 is the full payload: two control bytes followed by "hi".
        QTest::newRow("type name") << QStringLiteral("api.GridViewGroup 1") << QByteArray("\x0a\x02hi", 4)
                                   << QStringLiteral("api.GridViewGroup 1");
        // This header fills its 1024-byte area completely, so the reader must stop at the end of
        // the area rather than look for a NUL.
        QTest::newRow("1024 bytes, no NUL")
            << QString(1024, QLatin1Char('h')) << QByteArray("data") << QString(1024, QLatin1Char('h'));
        // The euro sign has no Latin-1 code, so it is stored as a question mark and the original
        // header cannot be recovered.
        QTest::newRow("outside Latin-1") << QStringLiteral("api.\u20acType 1") << QByteArray()
                                         << QStringLiteral("api.?Type 1");
    }

    void headerFiles()
    {
        QFETCH(QString, header);
        QFETCH(QByteArray, payload);
        QFETCH(QString, readHeader);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("part.kvp"));
        QVERIFY(ConfigPackage::packageFileWithHeader(file, header, payload));

        const ConfigPackage::FileResult raw = ConfigPackage::unpackFile(file);
        QVERIFY(raw.ok);
        // Read without the header function, the content is a fixed 1024-byte header area with the
        // payload straight after it, however short the header is.
        QCOMPARE(raw.data.size(), 1024 + payload.size());
        QCOMPARE(raw.data.mid(1024), payload);

        const ConfigPackage::HeaderFileResult read = ConfigPackage::unpackFileWithHeader(file);
        QVERIFY(read.ok);
        QCOMPARE(read.header, readHeader);
        QCOMPARE(read.payload, payload);
    }

    void headerTooBigWritesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("part.kvp"));
        // A valid file has to exist first, so that the refused write can be shown to leave its
        // bytes alone.
        QVERIFY(ConfigPackage::packageFileWithHeader(file, QStringLiteral("old"), QByteArray("kept")));
        const QByteArray before = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QTest::ignoreMessage(QtInfoMsg, "Header too big");
        // One character more than the header area holds.
        QVERIFY(!ConfigPackage::packageFileWithHeader(file, QString(1025, QLatin1Char('h')), QByteArray("new")));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void shortHeaderFileGivesEmptyPayload()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("short.kvp"));
        // Packaged without a header area: 7 characters, a NUL and "tail" make 12 bytes, far short
        // of 1024. The header ends at the NUL, the rest counts as neither header nor payload, and
        // the read still succeeds. The explicit length keeps the bytes after the NUL.
        QVERIFY(ConfigPackage::packageFile(file, QByteArray("api.X 1\0tail", 12)));
        const ConfigPackage::HeaderFileResult read = ConfigPackage::unpackFileWithHeader(file);
        QVERIFY(read.ok);
        QCOMPARE(read.header, QStringLiteral("api.X 1"));
        QVERIFY(read.payload.isEmpty());
    }

    void missingFilesAndFolders()
    {
        QTemporaryDir dir;
        QVERIFY(!ConfigPackage::unpackFile(dir.filePath(QStringLiteral("absent"))).ok);
        // Packaging does not create missing folders; it reports the failure through its return
        // value.
        QVERIFY(!ConfigPackage::packageFile(dir.filePath(QStringLiteral("no/such/folder/file")), QByteArray("x")));
    }

    void keysComeFromSettings()
    {
        const QByteArray payload("secret layout");
        const QByteArray withDefaults = ConfigPackage::packageString(payload);
        {
            // The inner scope destroys the settings object, which stores the new key before the
            // next call looks keys up.
            QSettings settings(QStringLiteral("Korvan"), QStringLiteral("Vireloop"));
            settings.setValue(ConfigPackageKeys::tagKeySetting, QString(32, QLatin1Char('t')));
        }
        QTest::ignoreMessage(QtInfoMsg, "Attemping to open a tampered with string");
        // The package still carries a tag made with the default key, so under the new key it is
        // refused like a tampered one.
        QVERIFY(ConfigPackage::unpackString(withDefaults).isEmpty());
        const QByteArray withOther = ConfigPackage::packageString(payload);
        QCOMPARE(ConfigPackage::unpackString(withOther), payload);

        // A stored key of the wrong length or with non-ASCII text falls back to the default.
        for (const QString& bad : {QString(31, QLatin1Char('t')), QString(33, QLatin1Char('t')),
                                   QString(31, QLatin1Char('t')) + QChar(0xe9)}) {
            // Too short, too long, and 32 characters of which the last is not ASCII, so the length
            // check alone would accept it.
            QSettings settings(QStringLiteral("Korvan"), QStringLiteral("Vireloop"));
            settings.setValue(ConfigPackageKeys::tagKeySetting, bad);
            // The object is still alive during the unpack below, so the value is written out
            // explicitly.
            settings.sync();
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Invalid configuration package key setting")));
            // Opening the package made before any key was stored proves that the default is really
            // in use, not merely that a warning was logged.
            QCOMPARE(ConfigPackage::unpackString(withDefaults), payload);
        }
        QVERIFY(ConfigPackageKeys::isKeySetting(QStringLiteral("configPackage/cipherKey")));
        QVERIFY(!ConfigPackageKeys::isKeySetting(QStringLiteral("settings/host")));
        QVERIFY(ConfigPackageKeys::isValidKeyText(ConfigPackageKeys::defaultCipherKey()));
        QVERIFY(ConfigPackageKeys::isValidKeyText(ConfigPackageKeys::defaultTagKey()));
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included here,
// after the definition.
VIRELOOP_TEST_MAIN_CORE(TestConfigPackage)
#include "tst_configpackage.moc"
