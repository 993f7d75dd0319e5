/*
 * Checks the pictures and key sound that the build puts under its bin directory. Each picture
 * loads at its expected size and is not one flat colour, and each rest picture differs from its
 * hot one. The WAV file must have a plain PCM header and a loud but unclipped peak. Tool bar icons
 * built by programPicture must match the drawn file at 48 px and be redrawn, not scaled, at 96 px.
 * The tests only read files; they share nothing but the gfx helper.
 */
#include "testenv.h"
#include "ui/common/pictures.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QtEndian>
#include <QtTest>

// The generated pictures and key sound are where the programs look for them, and look sane.
class TstResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picture_data();
    void picture();
    void hotDiffersFromRest_data();
    void hotDiffersFromRest();
    void keySound();
    void toolBarPicturesScaleFromVectors_data();
    void toolBarPicturesScaleFromVectors();

private:
    // RAMIFEX_BIN_DIR is a string literal, so it joins the folder at compile time and only the
    // name is appended at run time.
    static QString gfx(const QString &name)
    {
        return QStringLiteral(RAMIFEX_BIN_DIR "/gfx/") + name;
    }
};

void TstResources::picture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    // Each group is listed with the one size all of its pictures share: 48 square for the tool
    // bar, 24 for buttons, 16 for grid marks, 48 by 32 for flags.
    const QStringList toolbar = {"_book_off.png", "_book.png", "_savebn.png",    "_save.png",
                                 "_htmlbn.png",   "_html.png", "_graphbn.png",   "_graph.png",
                                 "_rtfbn.png",    "_rtf.png",  "_shufflebn.png", "_shuffle.png",
                                 "_checkbn.png",  "_check.png"};
    const QStringList buttons = {"par_del.png", "par_add_modify.png", "par_new.png",
                                 "search.png",  "annulla_filtro.png", "ok.png",
                                 "cancel.png"};
    const QStringList grid = {"grid_par_fix.png",   "grid_par_empty.png", "grid_par_nolink.png",
                              "grid_par_death.png", "grid_par_final.png", "check_error.png",
                              "check_warning.png",  "check_info.png"};
    const QStringList flags = {"b_ita_on.jpg",  "b_ita_off.jpg", "b_eng_on.jpg",
                               "b_eng_off.jpg", "b_esp_on.jpg",  "b_esp_off.jpg"};
    for (const QString &name : toolbar)
        QTest::newRow(qPrintable(name)) << name << QSize(48, 48);
    for (const QString &name : buttons)
        QTest::newRow(qPrintable(name)) << name << QSize(24, 24);
    for (const QString &name : grid)
        QTest::newRow(qPrintable(name)) << name << QSize(16, 16);
    for (const QString &name : flags)
        QTest::newRow(qPrintable(name)) << name << QSize(48, 32);
    QTest::newRow("sfondo_config.jpg") << QString("sfondo_config.jpg") << QSize(401, 379);
    QTest::newRow("ramifex.png") << QString("ramifex.png") << QSize(128, 128);
}

void TstResources::picture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QImage image(gfx(name));
    QVERIFY2(!image.isNull(), qPrintable(gfx(name)));
    QCOMPARE(image.size(), size);
    // A JPEG stores no alpha, so a .jpg that decodes with alpha holds some other format under that
    // name.
    if (name.endsWith(".jpg"))
        QVERIFY(!image.hasAlphaChannel());
    // A picture counts as drawn once any pixel differs from the top-left one, and both loops stop
    // at that first difference.
    const QRgb first = image.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
        for (int x = 0; x < image.width() && !drawn; ++x)
            drawn = image.pixel(x, y) != first;
    QVERIFY2(drawn, "blank picture");
}

void TstResources::hotDiffersFromRest_data()
{
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("hot");
    QTest::newRow("book") << "_book_off.png"
                          << "_book.png";
    QTest::newRow("save") << "_savebn.png"
                          << "_save.png";
    QTest::newRow("html") << "_htmlbn.png"
                          << "_html.png";
    QTest::newRow("graph") << "_graphbn.png"
                           << "_graph.png";
    QTest::newRow("rtf") << "_rtfbn.png"
                         << "_rtf.png";
    QTest::newRow("shuffle") << "_shufflebn.png"
                             << "_shuffle.png";
    QTest::newRow("check") << "_checkbn.png"
                           << "_check.png";
    QTest::newRow("ita") << "b_ita_off.jpg"
                         << "b_ita_on.jpg";
    QTest::newRow("eng") << "b_eng_off.jpg"
                         << "b_eng_on.jpg";
    QTest::newRow("esp") << "b_esp_off.jpg"
                         << "b_esp_on.jpg";
}

void TstResources::hotDiffersFromRest()
{
    QFETCH(QString, rest);
    QFETCH(QString, hot);
    const QImage a(gfx(rest));
    const QImage b(gfx(hot));
    QVERIFY(!a.isNull() && !b.isNull());
    // QImage equality also compares formats, so both are converted first and only the pixels can
    // make them differ.
    QVERIFY(a.convertToFormat(QImage::Format_ARGB32) != b.convertToFormat(QImage::Format_ARGB32));
}

void TstResources::keySound()
{
    QFile file(QStringLiteral(RAMIFEX_BIN_DIR "/sdfx/keyenter.wav"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    // The 44 bytes are the header read below, so at least one byte of samples must follow.
    QVERIFY(wav.size() > 44);
    const char *p = wav.constData();
    QCOMPARE(wav.mid(0, 4), QByteArray("RIFF"));
    // The RIFF size counts every byte after the first 8: a 1000-byte file must read 992 here.
    QCOMPARE(qFromLittleEndian<quint32>(p + 4), quint32(wav.size() - 8));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint16>(p + 20), quint16(1)); // PCM
    QCOMPARE(qFromLittleEndian<quint16>(p + 22), quint16(1)); // mono
    QCOMPARE(qFromLittleEndian<quint32>(p + 24), quint32(22050));
    QCOMPARE(qFromLittleEndian<quint16>(p + 34), quint16(16)); // bits per sample
    // The data chunk must start right at 36, so the fmt chunk is the bare 16-byte PCM one and
    // nothing sits between it and the samples.
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    const quint32 bytes = qFromLittleEndian<quint32>(p + 40);
    QCOMPARE(bytes, quint32(wav.size() - 44));
    int peak = 0;
    // The samples are 16-bit little-endian, and i + 1 < bytes stops before a lone trailing byte.
    for (quint32 i = 0; i + 1 < bytes; i += 2)
        peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(p + 44 + i))));
    // The peak must be clearly audible but below 32767. A sample of -32768 gives 32768 and fails
    // too, so a clipped sound is caught either way.
    QVERIFY2(peak > 8000 && peak < 32767, qPrintable(QString::number(peak)));
}

void TstResources::toolBarPicturesScaleFromVectors_data()
{
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("hot");
    // These four pairs follow the _Xbn.png and _X.png naming. The book pair is named differently,
    // so it is added by hand.
    for (const char *name : {"save", "shuffle", "undo", "redo"})
        QTest::newRow(name) << QStringLiteral("_%1bn.png").arg(QLatin1String(name))
                            << QStringLiteral("_%1.png").arg(QLatin1String(name));
    QTest::newRow("book") << "_book_off.png"
                          << "_book.png";
}

void TstResources::toolBarPicturesScaleFromVectors()
{
    QFETCH(QString, normal);
    QFETCH(QString, hot);
    const QIcon icon = programPicture(QStringLiteral(RAMIFEX_BIN_DIR "/gfx"), normal, hot);
    // At its drawn size the tool bar shows the picture itself.
    const QImage drawn(gfx(normal));
    // Both sides are premultiplied, so fully transparent pixels compare equal whatever colour they
    // carry.
    QCOMPARE(
        icon.pixmap(QSize(48, 48)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // At twice that (a scale of 2) it is drawn again from the vectors, not the 48 px one blown up.
    const QImage big = icon.pixmap(QSize(96, 96)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(big.size(), QSize(96, 96));
    const QImage blownUp = drawn.scaled(96, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
    // The 96 px image differs from both a smooth and a fast scale-up of the 48 px file, so it was
    // not made from the drawn picture.
    QVERIFY(big != blownUp);
    QVERIFY(big != drawn.scaled(96, 96).convertToFormat(QImage::Format_ARGB32));
}

RAMIFEX_WIDGET_TEST_MAIN(TstResources)
#include "tst_resources.moc"
