/*
 * Lets tests draw and read QR symbols with the qrencode and zbarimg command-line tools, which work
 * on files, so each call goes through a temporary folder and RunTool. Drawing sends the data to
 * qrencode on standard input and loads the PNG it writes as grayscale. Reading an image encodes it
 * as PNG in memory and passes it to the PNG reader, which writes a file and returns zbarimg's raw
 * output.
 */
#include "QrTools.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace QrTools {

QImage DrawWithQrencode(const QByteArray& data, int pixelsPerModule, int marginModules) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reference.png"));
    const auto tool = RunTool(QStringLiteral("qrencode"),
                              {"-8", "-l", "Q", "-m", QString::number(marginModules), "-s",
                               QString::number(pixelsPerModule), "-o", path},
                              data);
    EXPECT_EQ(tool.ExitCode, 0) << tool.StdErr.toStdString();
    // The image is loaded here, before the temporary folder is removed as dir goes out of scope; a
    // failed run gives a null image.
    return QImage(path).convertToFormat(QImage::Format_Grayscale8);
}

QByteArray ReadPngWithZbar(const QByteArray& png) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    QFile file(path);
    // A short write counts as a failure and gives empty bytes, the same answer as no symbol read.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size())
        return {};
    file.close();
    const auto tool =
        RunTool(QStringLiteral("zbarimg"), {"--raw", "-q", "--nodbus", "-Sbinary", path});
    // Any non-zero exit gives empty bytes, so a caller cannot tell a tool failure from a symbol it
    // could not read.
    return tool.ExitCode == 0 ? tool.StdOut : QByteArray();
}

QByteArray ReadWithZbar(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ReadPngWithZbar(png);
}

} // namespace QrTools
