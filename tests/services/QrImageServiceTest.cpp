/*
 * Checks QR rendering against external command-line tools: each PNG must match qrencode's drawing
 * of the expected bytes pixel for pixel and decode back through zbar. Text that fits Latin-1 is
 * carried as Latin-1 bytes, and other text as UTF-8. Further tests cover the quiet zone and
 * colours, the capacity limit at level Q, the lower bound on pixels per module, and an ImageSource
 * that opens a fresh stream of the same PNG each time.
 */
#include "services/QrImageService.h"
#include "QrTools.h"
#include "TestSupport.h"
#include "core/ArgumentError.h"
#include "model/ContactCard.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Normalises a decoded PNG to 8-bit grey, so the pixels compare as plain 0 or 255 values whatever
// format was encoded.
QImage Gray(const QByteArray& png) {
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_Grayscale8);
}

struct Sample {
    const char* Name;
    QString Text;
    QByteArray SymbolBytes; // what the code must carry
};

QList<Sample> Samples() {
    // Quotes, a backslash and umlauts exercise escaping inside the card text; all of it fits
    // Latin-1, so the symbol must carry the toLatin1 bytes.
    const QString card =
        ContactCard::ToText({QStringLiteral("J\u00f6rg \"the\" \\ M\u00fcller"),
                             QStringLiteral("dGhpcyBpcyBhIDMyIGJ5dGUga2V5IGZvciB0ZXN0cyE=")});
    return {
        {"contact card", card, card.toLatin1()},
        {"latin-1 text", QStringLiteral("J\u00f6rg \u00a3 \u00ff"),
         QByteArray("J\xf6rg \xa3 \xff")},
        {"text beyond latin-1", QStringLiteral("\u0395\u03bb\u03ad\u03bd\u03b7 \u00f6"),
         QStringLiteral("\u0395\u03bb\u03ad\u03bd\u03b7 \u00f6").toUtf8()},
    };
}

} // namespace

TEST(QrImageServiceTest, CardTextRoundTripsThroughZbar) {
    const QString text = ContactCard::ToText(
        {QStringLiteral("Ann"), QStringLiteral("dGhpcyBpcyBhIDMyIGJ5dGUga2V5IGZvciB0ZXN0cyE=")});
    const QByteArray png = QrImageService::RenderPng(text, 10);
    // The data must begin with the PNG file signature.
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image = QImage::fromData(png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), image.height());
    EXPECT_EQ(image.width() % 10, 0);
    // The card text here is ASCII, where Latin-1 and UTF-8 bytes agree, so zbar's output equals
    // toUtf8.
    EXPECT_EQ(QrTools::ReadPngWithZbar(png), text.toUtf8());
    const auto card = ContactCard::TryParse(QString::fromUtf8(QrTools::ReadPngWithZbar(png)));
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->Name, QStringLiteral("Ann"));
}

// Each sample is read back byte for byte by zbarimg (ISO-8859-1 when the text fits in it,
// else UTF-8) and matches, pixel for pixel, the qrencode command line's drawing of those
// bytes: same level, version, mode, quiet zone and module size, black on white.
TEST(QrImageServiceTest, MatchesTheCommandLineToolsForEachEncoding) {
    for (const auto& sample : Samples()) {
        SCOPED_TRACE(sample.Name);
        for (int pixelsPerModule : {1, 3, 10}) {
            SCOPED_TRACE(pixelsPerModule);
            const QByteArray png = QrImageService::RenderPng(sample.Text, pixelsPerModule);
            const QImage image = Gray(png);
            EXPECT_EQ(image, QrTools::DrawWithQrencode(sample.SymbolBytes, pixelsPerModule));
            if (pixelsPerModule >= 3) {
                EXPECT_EQ(QrTools::ReadPngWithZbar(png), sample.SymbolBytes);
            }
        }
    }
}

TEST(QrImageServiceTest, DrawsBlackModulesOnWhiteInsideAFourModuleQuietZone) {
    const int ppm = 5;
    const QImage image = Gray(QrImageService::RenderPng(QStringLiteral("quiet zone"), ppm));
    ASSERT_FALSE(image.isNull());
    const int modules = image.width() / ppm;
    // Version 1 is 21 modules wide, each later version adds 4, and the quiet zone adds 4 on each
    // side. For example, version 2 at 5 pixels is 165 pixels, or 33 modules, and (33 - 8 - 21) % 4
    // = 0.
    EXPECT_EQ((modules - 8 - 21) % 4, 0) << "side is not a QR version plus the quiet zone";
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_TRUE(line[x] == 0 || line[x] == 255) << x << "," << y;
            const bool inQuietZone = x < 4 * ppm || y < 4 * ppm || x >= image.width() - 4 * ppm ||
                                     y >= image.height() - 4 * ppm;
            if (inQuietZone) {
                ASSERT_EQ(line[x], 255) << x << "," << y;
            }
            dark += line[x] == 0;
        }
    }
    // The top-left finder pattern starts right behind the quiet zone.
    EXPECT_EQ(image.constScanLine(4 * ppm)[4 * ppm], 0);
    EXPECT_GT(dark, 0);
}

// At level Q the largest version holds 1,663 bytes; UTF-8 text counts its bytes, not its
// characters.
TEST(QrImageServiceTest, RefusesWhatNoVersionHolds) {
    const QImage largest = Gray(QrImageService::RenderPng(QString(1663, u'a'), 1));
    // The largest version is 177 modules wide, plus 8 for the quiet zone, at one pixel per module.
    EXPECT_EQ(largest.width(), 177 + 8);
    EXPECT_THROW(QrImageService::RenderPng(QString(1664, u'a'), 1), ArgumentError);
    // Omega is outside Latin-1 and takes two UTF-8 bytes, so 831 of them make 1,662 bytes and fit,
    // while 832 make 1,664 and do not.
    EXPECT_EQ(Gray(QrImageService::RenderPng(QString(831, u'\u03a9'), 1)).width(), 177 + 8);
    EXPECT_THROW(QrImageService::RenderPng(QString(832, u'\u03a9'), 1), ArgumentError);
    EXPECT_THROW(QrImageService::RenderPng(QString(100000, u'a'), 1), ArgumentError);
    try {
        QrImageService::RenderPng(QString(1664, u'a'), 10);
        FAIL() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STRNE(error.what(), "");
    }
}

TEST(QrImageServiceTest, RefusesFewerThanOnePixelPerModule) {
    // Zero, a negative value and the smallest int are all refused by both entry points.
    for (int pixelsPerModule : {0, -1, std::numeric_limits<int>::min()}) {
        EXPECT_THROW(QrImageService::RenderPng(QStringLiteral("x"), pixelsPerModule),
                     ArgumentError);
        EXPECT_THROW(QrImageService::ToImageSource(QStringLiteral("x"), pixelsPerModule),
                     ArgumentError);
    }
}

TEST(QrImageServiceTest, EmptyTextIsTheSmallestCode) {
    const QImage image = Gray(QrImageService::RenderPng(QString(), 2));
    // Empty text still produces version 1: 21 modules plus 8 quiet-zone modules is 29, or 58
    // pixels at 2 per module.
    EXPECT_EQ(image.width(), (21 + 8) * 2);
    EXPECT_EQ(image.height(), (21 + 8) * 2);
}

TEST(QrImageServiceTest, ImageSourceShowsTheRenderedPngAgainAndAgain) {
    const QString text = QStringLiteral("TOVRANI:CARD:abc");
    const QImage expected = Gray(QrImageService::RenderPng(text, 10));
    const ImageSource first = QrImageService::ToImageSource(text, 10);
    const ImageSource second = QrImageService::ToImageSource(text, 10);
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());

    const auto streamA = first.OpenStream();
    const auto streamB = first.OpenStream();
    ASSERT_TRUE(streamA && streamB);
    // Each open returns a distinct stream over the same bytes, so two readers never share a read
    // position.
    EXPECT_NE(streamA.get(), streamB.get());
    EXPECT_EQ(streamA->readAll(), streamB->readAll());
    EXPECT_EQ(second.OpenStream()->readAll(), QrImageService::RenderPng(text, 10));

    for (int i = 0; i < 3; ++i) {
        // Loading repeatedly from either source keeps giving the same picture as the direct
        // render.
        EXPECT_EQ(first.LoadImage().convertToFormat(QImage::Format_Grayscale8), expected);
        EXPECT_EQ(second.LoadImage().convertToFormat(QImage::Format_Grayscale8), expected);
    }
}
