#include <QApplication>
#include <gtest/gtest.h>

// Every test program runs inside a QApplication named like the application, so that the
// data directory and the keyring service match what the application uses.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication::setApplicationName(QStringLiteral("Tovrani"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
