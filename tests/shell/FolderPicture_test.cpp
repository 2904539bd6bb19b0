// The folder dialog, and pictures into rich text: hex lines, the RTF picture
// group with a metafile an independent reader renders, and the insertion at
// the caret through the markers.
#include "shell/FolderChooser.h"
#include "shell/modPicToRTF.h"

#include "platform/AppError.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Acts on the dialog once it is up.
void quandoAperto(std::function<void(QFileDialog *)> azione)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, azione]() {
        if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            azione(d);
        }
    });
    timer->start();
}

quint16 u16(const QByteArray &b, int at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }
quint32 u32(const QByteArray &b, int at) { return u16(b, at) | quint32(u16(b, at + 2)) << 16; }

QImage campione()
{
    // Three by two pixels at 96 dpi: red, green, blue over white, black, grey.
    QImage img(3, 2, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(2, 0, qRgb(0, 0, 255));
    img.setPixel(0, 1, qRgb(255, 255, 255));
    img.setPixel(1, 1, qRgb(0, 0, 0));
    img.setPixel(2, 1, qRgb(128, 128, 128));
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    return img;
}

} // namespace

TEST(BrowseFolder, DialogTitleAndResult)
{
    QString titolo;
    SetBrowseFolderHandler([&](const QString &t, QWidget *) {
        titolo = t;
        return QString();
    });
    EXPECT_EQ(BrowseFolder(), QString());
    EXPECT_EQ(titolo, QStringLiteral("Selezionare un folder"));
    BrowseFolder(QStringLiteral("Cartella di esportazione"));
    EXPECT_EQ(titolo, QStringLiteral("Cartella di esportazione"));
    SetBrowseFolderHandler({});

    // The real dialog: folders only; cancelling gives "".
    QString visto;
    bool soloCartelle = false;
    quandoAperto([&](QFileDialog *d) {
        visto = d->windowTitle();
        soloCartelle = d->fileMode() == QFileDialog::Directory;
        d->reject();
    });
    EXPECT_EQ(BrowseFolder(), QString());
    EXPECT_EQ(visto, QStringLiteral("Selezionare un folder"));
    EXPECT_TRUE(soloCartelle);

    const QString scelta = TestEnv::dataFolder();
    quandoAperto([&](QFileDialog *d) {
        d->setDirectory(scelta);
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_EQ(QDir(BrowseFolder()).canonicalPath(), QDir(scelta).canonicalPath());
}

TEST(PictureToRtf, HexBytesAndLines)
{
    EXPECT_EQ(HexByte(0), QStringLiteral("00"));
    EXPECT_EQ(HexByte(10), QStringLiteral("0A"));
    EXPECT_EQ(HexByte(255), QStringLiteral("FF"));

    struct Caso { int bytes; QList<int> righe; };
    const Caso casi[] = {{1, {2}}, {39, {78}}, {78, {78, 78}}, {79, {78, 78, 2}}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.bytes);
        const QString hex = MetafileHex(QByteArray(c.bytes, char(0xAB)));
        ASSERT_TRUE(hex.startsWith(QStringLiteral("\r\n")));
        const QStringList righe = hex.mid(2).split(QStringLiteral("\r\n"));
        QList<int> lunghezze;
        for (const QString &r : righe)
            lunghezze << int(r.size());
        EXPECT_EQ(lunghezze, c.righe);
        EXPECT_EQ(righe.first().left(2), QStringLiteral("ab"));   // lower case in the group
    }
}

TEST(PictureToRtf, GroupAndMetafile)
{
    const QImage img = campione();
    const QString rtf = PictureToRTF(img);
    // 3 and 2 pixels at 96 dpi are 79 and 53 hundredths of a millimetre,
    // 45 and 30 screen twips.
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\pict\\wmetafile8\\picw79\\pich53\\picwgoal45\\pichgoal30 \r\n")))
        << rtf.left(80).toStdString();
    EXPECT_TRUE(rtf.endsWith(QStringLiteral("\r\n}")));

    // The hex text is the metafile, byte for byte.
    const QByteArray wmf = BitmapMetafile(img);
    QString hex = rtf.mid(rtf.indexOf(QLatin1Char(' ')) + 1);
    hex.chop(3);
    EXPECT_EQ(hex, MetafileHex(wmf));
    EXPECT_EQ(QByteArray::fromHex(hex.remove(QStringLiteral("\r\n")).toLatin1()), wmf);

    // Header: a disk metafile whose size in words is the file's.
    EXPECT_EQ(u16(wmf, 0), 2);
    EXPECT_EQ(u16(wmf, 2), 9);
    EXPECT_EQ(u16(wmf, 4), 0x0300);
    EXPECT_EQ(u32(wmf, 6) * 2, quint32(wmf.size()));
    // Records in order: map mode, window origin and extent, save, the
    // bitmap, restore, end.
    QList<int> funzioni;
    quint32 maxRecord = 0;
    for (int at = 18; at < wmf.size();) {
        const quint32 words = u32(wmf, at);
        ASSERT_GE(words, 3u);
        funzioni << u16(wmf, at + 4);
        maxRecord = qMax(maxRecord, words);
        at += int(words * 2);
    }
    EXPECT_EQ(funzioni, QList<int>({0x0103, 0x020B, 0x020C, 0x001E, 0x0940, 0x0127, 0x0000}));
    EXPECT_EQ(u32(wmf, 12), maxRecord);

    // An independent reader draws it back: a picture of six colour fields,
    // sampled at the middle of each field of the drawing.
    if (QStandardPaths::findExecutable(QStringLiteral("wmf2gd")).isEmpty())
        GTEST_SKIP() << "wmf2gd missing";
    const QImage campi = campione().scaled(60, 40);
    const QString wmfPath = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("logo.wmf"));
    const QString pngPath = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("logo.png"));
    QFile f(wmfPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(BitmapMetafile(campi));
    f.close();
    QProcess p;
    p.start(QStringLiteral("wmf2gd"), {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("-o"), pngPath, wmfPath});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QImage back = QImage(pngPath).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(back.isNull()) << p.readAllStandardError().toStdString();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(x * 10 + y);
            const QRgb a = img.pixel(x, y);
            const QRgb b = back.pixel(int((x + 0.5) * back.width() / 3), int((y + 0.5) * back.height() / 2));
            EXPECT_NEAR(qRed(a), qRed(b), 8);
            EXPECT_NEAR(qGreen(a), qGreen(b), 8);
            EXPECT_NEAR(qBlue(a), qBlue(b), 8);
        }
    }
}

TEST(InsertPicture, AtTheCaretWithTheSelectionAfter)
{
    const QImage img = campione();
    const QChar immagine(QChar::ObjectReplacementCharacter);
    QTextEdit box;

    // A selection: the picture takes its place, the text follows, the caret after both.
    box.setPlainText(QStringLiteral("abcdef"));
    QTextCursor c = box.textCursor();
    c.setPosition(2);
    c.setPosition(4, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
    InsertPicture(&box, img);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("ab") + immagine + QStringLiteral("cdef"));
    EXPECT_EQ(box.textCursor().position(), 5);
    EXPECT_FALSE(box.textCursor().hasSelection());

    // The picture is the image, at its pixel size.
    QTextCursor at(box.document());
    at.setPosition(3);
    const QTextImageFormat fmt = at.charFormat().toImageFormat();
    ASSERT_TRUE(fmt.isValid());
    EXPECT_EQ(fmt.width(), 3);
    EXPECT_EQ(fmt.height(), 2);
    const QImage res = box.document()->resource(QTextDocument::ImageResource, QUrl(fmt.name())).value<QImage>();
    EXPECT_EQ(res, img);

    // No selection: the picture at the caret, the caret after it; a picture
    // marker already in the box gets a picture too.
    box.setPlainText(QStringLiteral("x") + QChar(kMarcaturaImmagine) + QStringLiteral("yz"));
    c = box.textCursor();
    c.setPosition(3);
    box.setTextCursor(c);
    InsertPicture(&box, img);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("x") + immagine + QStringLiteral("y") + immagine + QStringLiteral("z"));
    EXPECT_EQ(box.textCursor().position(), 4);

    EXPECT_THROW(InsertPicture(&box, QImage()), AppError);
    EXPECT_THROW(PictureToRTF(QImage()), AppError);
}
