// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files by extension, refused cleanly when broken, and the dialog that previews them.
#include "modalanswerer.h"
#include "picturefile.h"
#include "picturefiledialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// The directory comes from the build as a macro holding a string literal; fixture() adds the
// slash, so it is given without one.
const QString fixtures = QStringLiteral(PICTURE_FIXTURES);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

QString fixture(const QString& name)
{
    return fixtures + u'/' + name;
}

// An unreadable fixture gives an empty array without a message, so a test that builds on these
// bytes sees the problem only in its own checks.
QByteArray fixtureBytes(const QString& name)
{
    QFile file(fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes are the same on each run: 11, 48, 85, 122 and so on. As 37 is odd, all 256 values come
// up before the sequence repeats, and the start matches no picture signature.
QByteArray garbage()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += char((i * 37 + 11) % 256);
    return bytes;
}

// T sets how many bytes are overwritten: qint32 replaces four, quint16 two. The array arrives by
// value and data() detaches it, so the caller's bytes stay as they were. The whole of T must fit
// between at and the end of the array, since nothing here checks it.
template <typename T>
QByteArray patched(QByteArray bytes, qsizetype at, T value)
{
    qToLittleEndian(value, bytes.data() + at);
    return bytes;
}

// A WMF's placeable header carries a checksum of its first ten words.
QByteArray withWmfChecksum(QByteArray bytes)
{
    quint16 sum = 0;
    // The ten words fill bytes 0 to 19, and the XOR of them is stored just behind, at byte 20. Any
    // change to those bytes has to be made before this call, or the stored sum no longer fits.
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
    return patched(bytes, 20, sum);
}

// The drawing with one more record before its end: a bitmap stretched onto the page whose header
// claims 30000 × 30000 pixels of 32 bits (3.6 GB) and brings none of them.
QByteArray wmfWithHugeBitmap()
{
    QByteArray drawing = fixtureBytes("drawing.wmf");
    QByteArray record;
    const auto put16 = [&](quint16 v) { record.append(reinterpret_cast<const char*>(&v), 2); };
    const auto put32 = [&](quint32 v) { record.append(reinterpret_cast<const char*>(&v), 4); };
    // 2 words for this size, 1 for the function, 2 for the raster operation, 8 for the coordinates
    // and 20 for the 40-byte bitmap header make 33. A record that gets a field more or less needs
    // this number changed too.
    put32(33);          // size in words
    put16(0x0B41);      // META_DIBSTRETCHBLT
    put32(0x00CC0020);  // SRCCOPY
    // The first two values are the source height and width and agree with the bitmap header below;
    // the other six place a small 10 × 10 target. Only the source is huge, so the page itself
    // keeps its ordinary size.
    for (int i = 0; i < 8; ++i)
        put16(i < 2 ? 30000 : 10);
    put32(40);          // BITMAPINFOHEADER
    put32(30000);
    put32(30000);
    put16(1);
    put16(32);
    // The rest of the header is zero, which among other things means uncompressed pixels, so the
    // claimed size follows from width, height and depth alone.
    for (int i = 0; i < 6; ++i)
        put32(0);
    // The closing record is 3 words, 6 bytes, long. The new record has to stand before it, because
    // playing stops there.
    drawing.insert(drawing.size() - 6, record);
    // The header's count of words in the file.
    return patched<quint32>(drawing, 22 + 6, quint32((drawing.size() - 22) / 2));
}

// Each channel may be off by up to 24, so (231, 24, 24) still passes as red. Alpha must be exactly
// 255: a pixel that was never drawn matches no colour.
bool near(QColor actual, QColor expected)
{
    const int tolerance = 24; // JPEG is lossy; the others are exact
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance && actual.alpha() == 255;
}

} // namespace

class TestPictureFile : public QObject {
    Q_OBJECT
private:
    // One directory serves the whole run and is not emptied between tests, so a name used twice
    // refers to the same file.
    QTemporaryDir m_dir;

    // An existing file of that name is replaced. QVERIFY cannot be used in a function that returns
    // a value, hence qFatal, which ends the whole run. The local QFile closes on return, so the
    // bytes are on disk before the caller loads the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void eachKindLoadsAtItsNaturalSize_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("redAt");
        QTest::addColumn<QPoint>("blueAt");
        QTest::newRow("jpg") << fixture("photo.jpg") << QSize(40, 30) << QPoint(20, 15) << QPoint(3, 3);
        // These two points touch diagonally at the lower right corner of the red area, so a
        // picture shifted by a single pixel fails. The JPEG is sampled well away from that edge,
        // where its compression blurs the colours.
        QTest::newRow("bmp") << fixture("picture.bmp") << QSize(40, 30) << QPoint(29, 19) << QPoint(30, 20);
        QTest::newRow("ico") << fixture("icon.ico") << QSize(32, 32) << QPoint(15, 15) << QPoint(3, 28);
        QTest::newRow("wmf") << fixture("drawing.wmf") << QSize(40, 30) << QPoint(20, 15) << QPoint(3, 3);
        QTest::newRow("emf") << fixture("drawing.emf") << QSize(40, 30) << QPoint(20, 15) << QPoint(3, 3);
        // The same bytes under another name: the extension has to be matched without regard to
        // case, and jpeg has to be taken like jpg.
        QTest::newRow("jpeg, upper case") << write("PHOTO.JPEG", fixtureBytes("photo.jpg")) << QSize(40, 30)
                                          << QPoint(20, 15) << QPoint(3, 3);
    }
    void eachKindLoadsAtItsNaturalSize()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(QPoint, redAt);
        QFETCH(QPoint, blueAt);
        QString error;
        const QImage image = PictureFile::load(path, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), size);
        // On failure the message gives the colour actually found, with its alpha, which tells a
        // wrong colour from an undrawn pixel.
        QVERIFY2(near(image.pixelColor(redAt), red), qPrintable(image.pixelColor(redAt).name(QColor::HexArgb)));
        QVERIFY2(near(image.pixelColor(blueAt), blue), qPrintable(image.pixelColor(blueAt).name(QColor::HexArgb)));
    }

    // The metafiles' frames place the drawing, which leaves the right edge undrawn: blue from
    // (0,0) to (36,30), red from (10,10) to (30,20), nothing from x = 37 on.
    void metafilesKeepTheirFrame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wmf") << "drawing.wmf";
        QTest::newRow("emf") << "drawing.emf";
    }
    void metafilesKeepTheirFrame()
    {
        QFETCH(QString, name);
        const QImage image = PictureFile::load(fixture(name));
        // A pixel or two of give at the edges: emf2svg strokes its rectangles.
        for (QPoint inside : {QPoint(12, 12), QPoint(27, 17)})
            QVERIFY2(near(image.pixelColor(inside), red), qPrintable(QStringLiteral("(%1,%2)").arg(inside.x()).arg(inside.y())));
        // One point on each side of the red rectangle, 3 or 4 pixels away from it. Together with
        // the two inside points they catch a drawing that is shifted or scaled by more than the
        // few pixels allowed.
        for (QPoint outside : {QPoint(7, 15), QPoint(33, 15), QPoint(20, 7), QPoint(20, 24)})
            QVERIFY2(near(image.pixelColor(outside), blue), qPrintable(QStringLiteral("(%1,%2)").arg(outside.x()).arg(outside.y())));
        // Column 39 exists only if the 40-pixel frame was kept, and it is transparent only if the
        // drawing was not stretched to fill that frame.
        QCOMPARE(image.pixelColor(39, 15).alpha(), 0);
    }

    // Without the placeable header there is no frame: libwmf sizes the picture by what is drawn.
    void wmfWithoutFrameLoads()
    {
        // Cutting off the 22 bytes leaves a file that begins with the standard WMF header.
        const QString path = write("bare.wmf", fixtureBytes("drawing.wmf").mid(22));
        QString error;
        const QImage image = PictureFile::load(path, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        // The size is not fixed here, so the point is taken from the picture itself. Sized by the
        // blue area of 36 × 30, the middle would be (18, 15), inside the red.
        QVERIFY(near(image.pixelColor(image.width() / 2, image.height() / 2), red));
    }

    // The reason column holds a fragment the message must contain, not the whole message. The loop
    // gives four rows for each fixture but the JPEG, which gets three, 19 in all; the rows after
    // it each aim at one particular check.
    void badFilesGiveAReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString broken = QStringLiteral("已损坏");
        const QString tooLarge = QStringLiteral("太大");
        for (const QString& name : {"photo.jpg", "picture.bmp", "icon.ico", "drawing.wmf", "drawing.emf"}) {
            const QString ext = name.section(u'.', 1);
            const QByteArray bytes = fixtureBytes(name);
            QTest::addRow("%s empty", qPrintable(ext)) << "empty." + ext << QByteArray() << broken;
            QTest::addRow("%s garbage", qPrintable(ext)) << "garbage." + ext << garbage() << broken;
            // 20 bytes end inside the 22-byte placeable header of the WMF and inside the headers
            // of the BMP, so the size or format fields are incomplete.
            QTest::addRow("%s cut in its header", qPrintable(ext)) << "header." + ext << bytes.left(20) << broken;
            if (ext != "jpg") // a JPEG cut in its pixels still shows its upper part, as on Windows
                QTest::addRow("%s cut in half", qPrintable(ext)) << "half." + ext << bytes.left(bytes.size() / 2) << broken;
        }
        // The extension settles which kind is expected. Sound content of another kind is refused,
        // not recognised and loaded.
        QTest::newRow("bmp content named jpg") << "bitmap.jpg" << fixtureBytes("picture.bmp") << broken;
        QTest::newRow("wmf content named emf") << "metafile.emf" << fixtureBytes("drawing.wmf") << broken;
        // Byte 18 holds the width. The file still has pixels for 40 columns only, yet the answer
        // must be "too large" and not "broken", so the size has to be judged before the pixels are
        // read.
        QTest::newRow("bmp 100000 pixels wide")
            << "wide.bmp" << patched<qint32>(fixtureBytes("picture.bmp"), 18, 100000) << tooLarge;
        // Byte 32 is the right edge of the frame, counted in hundredths of a millimetre: 1000000
        // of them are 10 metres.
        QTest::newRow("emf frame of 10 metres")
            << "wide.emf" << patched<qint32>(fixtureBytes("drawing.emf"), 32, 1000000) << tooLarge;
        // Byte 10 is the right edge and byte 14 the units per inch, so 32767 units at 1 per inch
        // give the width. The checksum is computed last, over both changes; with a stale one the
        // header itself would be invalid and the row would test something else.
        QTest::newRow("wmf of 32767 inches")
            << "wide.wmf" << withWmfChecksum(patched<quint16>(patched<qint16>(fixtureBytes("drawing.wmf"), 10, 32767), 14, 1))
            << tooLarge;
        // The converting library would allocate gigabytes: the child that runs it may not.
        QTest::newRow("wmf with a bitmap of 3.6 GB") << "huge.wmf" << wmfWithHugeBitmap() << broken;
        // The content is a good BMP, so only the name can be the cause. The message has to list
        // the supported extensions in this very order and punctuation.
        QTest::newRow("unknown extension") << "picture.png" << fixtureBytes("picture.bmp") << "jpg、jpeg、bmp、ico、emf、wmf";
        QTest::newRow("no extension") << "picture" << fixtureBytes("picture.bmp") << "jpg、jpeg、bmp、ico、emf、wmf";
    }
    void badFilesGiveAReason()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = write(name, bytes);
        QString error;
        QVERIFY(PictureFile::load(path, &error).isNull());
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The user must be able to tell which file was refused, so the name belongs in the message
        // next to the reason.
        QVERIFY2(error.contains(name), qPrintable(error));
    }

    void missingFileGivesAReason_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("no such file") << m_dir.filePath("gone.jpg");
        // A folder with a picture's extension gets past a check of the name alone and fails only
        // when it is read.
        QDir(m_dir.path()).mkpath("folder.bmp");
        QTest::newRow("a folder") << m_dir.filePath("folder.bmp");
        QTest::newRow("empty path") << QString();
    }
    void missingFileGivesAReason()
    {
        QFETCH(QString, path);
        QString error;
        QVERIFY(PictureFile::load(path, &error).isNull());
        QVERIFY(!error.isEmpty());
    }

    void filterOffersAllThenEach()
    {
        // Qt separates the entries of a dialog filter with two semicolons. Six extensions and the
        // entry for all of them make seven. Only the patterns at the end are compared, which
        // leaves the descriptions free to change.
        const QStringList filters = PictureFile::dialogFilter().split(QStringLiteral(";;"));
        const QStringList extensions = PictureFile::extensions();
        QCOMPARE(extensions, QStringList({"jpg", "jpeg", "bmp", "ico", "emf", "wmf"}));
        QCOMPARE(filters.size(), extensions.size() + 1);
        QVERIFY2(filters[0].endsWith("(*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)"), qPrintable(filters[0]));
        for (int i = 0; i < extensions.size(); ++i)
            QVERIFY2(filters[i + 1].endsWith(QStringLiteral("(*.%1)").arg(extensions[i])), qPrintable(filters[i + 1]));
    }

    void dialogPreviewsTheSelectedFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("previewSize");
        QTest::newRow("small picture at its size") << fixture("drawing.emf") << QSize(40, 30);
        QImage big(800, 400, QImage::Format_RGB32);
        big.fill(Qt::green);
        const QString bigPath = m_dir.filePath("big.bmp");
        big.save(bigPath, "bmp");
        // 800 × 400 scaled by 158/800 gives 158 × 79. The small picture in the row above must not
        // be enlarged.
        QTest::newRow("big picture shrunk, same shape") << bigPath << QSize(158, 79);
        // An invalid size stands for "no preview" and selects the other branch of the test.
        QTest::newRow("broken picture, no preview") << write("broken.wmf", garbage()) << QSize();
    }
    void dialogPreviewsTheSelectedFile()
    {
        QFETCH(QString, path);
        QFETCH(QSize, previewSize);
        PictureFileDialog dialog;
        dialog.show();
        auto* preview = dialog.findChild<QLabel*>("PicturePreview");
        QVERIFY(preview);
        // A good picture is shown first. Without it the row for the broken file would pass on a
        // preview that was empty from the start, and not show that the old one is cleared.
        dialog.selectFile(fixture("picture.bmp"));
        QTRY_VERIFY(!preview->pixmap().isNull());
        dialog.selectFile(path);
        if (previewSize.isValid())
            QTRY_COMPARE(preview->pixmap().size(), previewSize);
        else
            QTRY_VERIFY(preview->pixmap().isNull());
    }

    // The preset file is previewed at once; the user then types another name and presses Enter.
    void getPictureReturnsTheConfirmedFile()
    {
        ModalAnswerer answerer;
        QString dialogName;
        QSize previewOfPreset;
        QSize previewOfTyped;
        // getPicture() blocks until its dialog closes, so the handler is set up beforehand and
        // acts while the dialog is open. It only collects values; they are compared after the call
        // returns, where a failed check ends the test itself and not just the lambda.
        answerer.handle([&](QWidget* w) {
            dialogName = w->objectName();
            auto* preview = w->findChild<QLabel*>("PicturePreview");
            auto* fileName = w->findChild<QLineEdit*>("fileNameEdit");
            // If no preview appears within 5 seconds, previewOfPreset stays invalid and the
            // comparison below fails.
            if (QTest::qWaitFor([&] { return !preview->pixmap().isNull(); }, 5000))
                previewOfPreset = preview->pixmap().size();
            fileName->selectAll();
            // A bare name is enough: the dialog stands in the folder of the preset file, and the
            // result is expected with that folder's full path.
            QTest::keyClicks(fileName, "drawing.wmf");
            // Read before Enter, which closes the dialog, and without waiting: the preview has to
            // follow the typing directly.
            previewOfTyped = preview->pixmap().size();
            QTest::keyClick(fileName, Qt::Key_Return);
        });
        const QString chosen = PictureFileDialog::getPicture(nullptr, QStringLiteral("照片文件"), fixture("icon.ico"));
        QCOMPARE(dialogName, QStringLiteral("PictureFileDialog"));
        QCOMPARE(previewOfPreset, QSize(32, 32));
        QCOMPARE(previewOfTyped, QSize(40, 30));
        QCOMPARE(chosen, fixture("drawing.wmf"));
    }

    void getPictureCancelledGivesNothing()
    {
        ModalAnswerer answerer;
        QString caption;
        answerer.handle([&](QWidget* w) {
            caption = w->windowTitle();
            qobject_cast<QDialog*>(w)->reject();
        });
        // The blank preset must not come back as the answer: cancelling gives an empty string.
        QCOMPARE(PictureFileDialog::getPicture(nullptr, QStringLiteral("照片文件"), QStringLiteral(" ")), QString());
        QCOMPARE(caption, QStringLiteral("照片文件"));
    }
};

QTEST_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
